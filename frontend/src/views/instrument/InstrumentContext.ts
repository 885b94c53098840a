// The view's one instrument controller, for the instrument page.
import { createContext, useContext, useSyncExternalStore } from "react";
import type { InstrumentController, InstrumentState } from "./InstrumentController";

export const InstrumentContext = createContext<InstrumentController | null>(null);

export function useInstrument(): InstrumentController {
  const controller = useContext(InstrumentContext);
  if (controller === null) throw new Error("outside the signed-in view");
  return controller;
}

export function useInstrumentState(controller: InstrumentController): InstrumentState {
  return useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
}
