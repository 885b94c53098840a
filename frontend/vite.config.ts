/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The backend's origin is a build setting; the CMake build passes it in the environment.
const apiBase = process.env.VELMORANTH_API_BASE ?? "https://api.velmoranth.com";

// The page is served from the program's memory under the web view's resource root, so every
// address in it is relative. JUCE's page-side library must be bundled once: two copies would number
// their calls alike and settle each other's promises.
export default defineConfig({
  base: "./",
  plugins: [react()],
  define: { __VELMORANTH_API_BASE__: JSON.stringify(apiBase) },
  resolve: { dedupe: ["@juce-framework/webview", "react", "react-dom"] },
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
  },
  test: {
    include: ["tests/**/*.test.ts"],
    setupFiles: ["tests/support/window.ts"],
    environment: "node",
  },
});
