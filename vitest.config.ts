import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    environment: "node",
    globals: true,
    env: { TZ: "Asia/Ho_Chi_Minh" },
  },
});
