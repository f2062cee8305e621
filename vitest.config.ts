import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";
import { pageDefines } from "./vite.config";

export default defineConfig({
  define: pageDefines,
  test: {
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    environment: "node",
    globals: true,
    // Building and packing whole document sets takes seconds on a small, busy machine.
    testTimeout: 60_000,
    // Their set-up builds and opens whole sets too, beside other test files doing the same.
    hookTimeout: 60_000,
    env: { TZ: "Asia/Ho_Chi_Minh" },
    // One test file per processor: the main process only hands out files and transforms modules, so the default
    // (one processor left to it) would leave one of two processors idle.
    maxWorkers: availableParallelism(),
  },
});
