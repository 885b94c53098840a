// The page's only way to the program: JUCE's bridge library, its native functions and its events.
import { getNativeFunction } from "@juce-framework/webview";

// The library declares window.__JUCE__ as always there; outside the program it is not.
function juceGlobal(): Partial<Window["__JUCE__"]> | undefined {
  return (window as { __JUCE__?: Window["__JUCE__"] }).__JUCE__;
}

function functionNames(): string[] {
  const names: unknown = juceGlobal()?.initialisationData?.__juce__functions;
  return Array.isArray(names) ? names.filter((name): name is string => typeof name === "string") : [];
}

// The program lists its native functions before the page runs; "getAccount" is among them only
// inside the program or the plug-in.
export function isInsideProgram(): boolean {
  return functionNames().includes("getAccount");
}

export function availableFunctions(): string[] {
  return [...functionNames()];
}

// Calls a native function by name; the promise settles with the program's answer.
export function callNative(name: string, ...args: unknown[]): Promise<unknown> {
  return getNativeFunction(name)(...args);
}

// Listens to one of the program's events; returns the function that stops listening.
export function subscribe(eventName: string, handler: (payload: unknown) => void): () => void {
  const backend = juceGlobal()?.backend;
  if (!backend) return () => {};
  const token = backend.addEventListener(eventName, handler);
  return () => backend.removeEventListener(token);
}
