import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./shell/App";
import { availableFunctions, callNative, isInsideProgram, subscribe } from "./native/bridge";
import { readLocalData } from "./native/localData";
import "./styles.css";

const insideProgram = isInsideProgram();

interface PageHandle {
  loaded: boolean;
  insideProgram: boolean;
  availableFunctions: typeof availableFunctions;
  callNative: typeof callNative;
  subscribe: typeof subscribe;
  readLocalData: typeof readLocalData;
}

declare global {
  interface Window {
    velmoranthPage: PageHandle;
  }
}

// What the end-to-end harness drives through the web view: the page's own bridge, its local-data
// reader, and a flag that turns true once the page has mounted and listens.
window.velmoranthPage = {
  loaded: false,
  insideProgram,
  availableFunctions,
  callNative,
  subscribe,
  readLocalData,
};

function markLoaded() {
  window.velmoranthPage.loaded = true;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App insideProgram={insideProgram} onMounted={markLoaded} />
  </StrictMode>
);
