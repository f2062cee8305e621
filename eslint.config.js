// Lint of the page and its tests. Beyond the usual checks it holds the page's layers to one direction:
// model ← calc ← documents ← store ← components/shell ← features ← app; the host is reached only from the store,
// the features and the app, and reaches none of them; features never import each other; only tests import ui/test.
import js from "@eslint/js";
import boundaries from "eslint-plugin-boundaries";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const layers = {
  model: [],
  calc: ["model"],
  documents: ["model", "calc"],
  host: ["model", "calc"],
  store: ["model", "calc", "documents", "host"],
  components: ["model", "calc", "documents", "store"],
  shell: ["model", "calc", "documents", "store", "components"],
  // A feature reaches into no other feature (see below); what two features share moves down.
  feature: ["model", "calc", "documents", "store", "components", "shell", "host"],
  app: ["model", "calc", "documents", "store", "components", "shell", "host", "feature"],
  test: ["model", "calc", "documents", "store", "components", "shell", "host", "feature", "app"],
};

export default tseslint.config(
  { ignores: ["dist/", "build/", "node_modules/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      // TypeScript checks names; the browser tests' page callbacks run where the page's globals exist.
      "no-undef": "off",
      // Text clean-up matches control characters on purpose.
      "no-control-regex": "off",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["ui/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    files: ["ui/**/*.{ts,tsx}"],
    plugins: { boundaries },
    settings: {
      "boundaries/include": ["ui/**/*"],
      "boundaries/files": [{ category: "entry", pattern: "ui/main.tsx" }],
      // Tests reach across layers (a round trip through the real host, the shared fake host); the code they test does not.
      "boundaries/ignore": ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
      "boundaries/elements": [
        { type: "model", pattern: "ui/model" },
        { type: "calc", pattern: "ui/calc" },
        { type: "documents", pattern: "ui/documents" },
        { type: "host", pattern: "ui/host" },
        { type: "store", pattern: "ui/store" },
        { type: "components", pattern: "ui/components" },
        { type: "shell", pattern: "ui/shell" },
        { type: "feature", pattern: "ui/features/*", capture: ["name"] },
        { type: "app", pattern: "ui/app" },
        { type: "test", pattern: "ui/test" },
      ],
      "import/resolver": { node: { extensions: [".ts", ".tsx", ".js", ".json"] } },
    },
    rules: {
      "boundaries/dependencies": [
        "error",
        {
          default: "disallow",
          policies: [
            ...Object.entries(layers).map(([type, allowed]) => ({
              from: { element: { type } },
              allow: { to: { element: { types: { anyOf: type === "feature" ? allowed : [type, ...allowed] } } } },
            })),
            { from: { file: { categories: "entry" } }, allow: { to: { element: { type: "app" } } } },
            {
              from: { element: { type: "feature" } },
              allow: { to: { element: { type: "feature", captured: { name: "{{ from.element.captured.name }}" } } } },
            },
          ],
        },
      ],
    },
  },
);
