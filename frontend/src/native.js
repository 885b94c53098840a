// The page's only way to the program: JUCE's bridge library, its native functions and its events.
import { getNativeFunction } from "@juce-framework/webview";

function functionNames() {
  const names = window.__JUCE__?.initialisationData?.__juce__functions;
  return Array.isArray(names) ? names : [];
}

// The program lists its native functions before the page runs; "getAccount" is among them only
// inside the program or the plug-in.
export function isInsideProgram() {
  return functionNames().includes("getAccount");
}

export function availableFunctions() {
  return [...functionNames()];
}

// Calls a native function by name; the promise settles with the program's answer.
export function callNative(name, ...args) {
  return getNativeFunction(name)(...args);
}

// Listens to one of the program's events; returns the function that stops listening.
export function subscribe(eventName, handler) {
  const backend = window.__JUCE__?.backend;
  if (!backend) return () => {};
  const token = backend.addEventListener(eventName, handler);
  return () => backend.removeEventListener(token);
}
