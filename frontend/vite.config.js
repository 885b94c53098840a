import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The page is served from the program's memory under the web view's resource root, so every
// address in it is relative. JUCE's page-side library must be bundled once: two copies would number
// their calls alike and settle each other's promises.
export default defineConfig({
  base: "./",
  plugins: [react()],
  resolve: { dedupe: ["@juce-framework/webview", "react", "react-dom"] },
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
  },
});
