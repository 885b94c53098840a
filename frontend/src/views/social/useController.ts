// A dialog's controller made once per dialog, started while it is shown, its state followed by React.
import { useEffect, useState, useSyncExternalStore } from "react";

interface Controller<S> {
  snapshot(): S;
  subscribe(listener: () => void): () => void;
  start(): void;
  stop(): void;
}

export function useController<C extends Controller<unknown>>(make: () => C): [C, ReturnType<C["snapshot"]>] {
  const [controller] = useState(make);
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  const state = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  return [controller, state as ReturnType<C["snapshot"]>];
}
