// Builds the list benchmark's page into the folder given: the real sound list of the page's
// sources, with the page's own packages (frontend/node_modules) and relative addresses, as the
// program serves its page.
//   node bench/page/build.mjs OUT_DIR
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const frontend = fileURLToPath(new URL("../../frontend/", import.meta.url));
const packages = `${frontend}node_modules`;
const out = process.argv[2];
if (!out) {
  console.error("usage: node bench/page/build.mjs OUT_DIR");
  process.exit(2);
}

const load = async (name) => import(pathToFileURL(createRequire(`${frontend}package.json`).resolve(name)).href);
const { build } = await load("vite");
const react = (await load("@vitejs/plugin-react")).default;

await build({
  configFile: false,
  root: here,
  base: "./",
  logLevel: "warn",
  plugins: [react()],
  define: { __VELMORANTH_API_BASE__: JSON.stringify("https://api.velmoranth.invalid") },
  resolve: {
    dedupe: ["@juce-framework/webview", "react", "react-dom"],
    alias: [
      { find: /^react-dom(\/.*)?$/, replacement: `${packages}/react-dom$1` },
      { find: /^react(\/.*)?$/, replacement: `${packages}/react$1` },
      { find: /^@juce-framework\/webview(\/.*)?$/, replacement: `${packages}/@juce-framework/webview$1` },
    ],
  },
  build: { outDir: out, emptyOutDir: true, target: "es2022", assetsInlineLimit: 0, modulePreload: { polyfill: false }, sourcemap: false },
});
