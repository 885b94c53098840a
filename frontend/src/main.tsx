import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./shell/App";
import { ShellController } from "./shell/ShellController";
import { shellDeps } from "./shell/shellDeps";
import { availableFunctions, callNative, isInsideProgram, subscribe } from "./native/bridge";
import { readLocalData } from "./native/localData";
import type { ReadySession } from "./shell/readySessionTypes";
import "./styles.css";

const insideProgram = isInsideProgram();

interface PageHandle {
  loaded: boolean;
  insideProgram: boolean;
  availableFunctions: typeof availableFunctions;
  callNative: typeof callNative;
  subscribe: typeof subscribe;
  readLocalData: typeof readLocalData;
  shellState(): string;
  userData: ReadySession["userData"];
  windowPlace: ReadySession["windowPlace"];
}

declare global {
  interface Window {
    velmoranthPage: PageHandle;
  }
}

// Outside the program the page only says where it runs, and asks nothing of anyone.
const controller = insideProgram ? new ShellController(shellDeps()) : null;

// What the end-to-end harness drives through the web view: the page's own bridge, its local-data
// reader, the shell's state and the signed-in account's data as a view would change them, and a
// flag that turns true once the page has mounted and listens.
window.velmoranthPage = {
  loaded: false,
  insideProgram,
  availableFunctions,
  callNative,
  subscribe,
  readLocalData,
  shellState: () => (controller === null ? "outside" : controller.snapshot().state.kind),
  userData: {
    current: () => controller?.session()?.userData.current() ?? null,
    update: (change, options) => controller?.session()?.userData.update(change, options),
    flush: () => controller?.session()?.userData.flush(),
  },
  windowPlace: {
    current: () => controller?.session()?.windowPlace.current() ?? null,
    set: (place) => controller?.session()?.windowPlace.set(place),
  },
};

function markLoaded() {
  window.velmoranthPage.loaded = true;
}

if (controller !== null) {
  window.addEventListener("focus", () => void controller.onFocus());
  window.addEventListener("pagehide", () => controller.flush());
  void controller.start();
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App controller={controller} onMounted={markLoaded} />
  </StrictMode>
);
