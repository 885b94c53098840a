// A stand-in for the program on the far side of JUCE's page-side library: it receives the library's
// "__juce__invoke" messages and completes them the way the program does, with a JSON text handed to
// emitByBackend, so that the page's calls go through the real library.
import "@juce-framework/webview";

export interface NativeCall {
  name: string;
  params: unknown[];
}

type Answer = (name: string, params: unknown[]) => unknown;

export interface StandInProgram {
  calls: NativeCall[];
  answer: Answer;
  emit(eventId: string, payload: unknown): void;
}

export function startStandInProgram(functions: string[], answer: Answer = () => undefined): StandInProgram {
  const juce = window.__JUCE__;
  const program: StandInProgram = {
    calls: [],
    answer,
    emit(eventId, payload) {
      juce.backend.emitByBackend(eventId, JSON.stringify(payload));
    },
  };
  juce.initialisationData.__juce__functions = [...functions];
  juce.postMessage = (message: string) => {
    const { eventId, payload } = JSON.parse(message) as {
      eventId: string;
      payload: { name: string; params: unknown[]; resultId: number };
    };
    if (eventId !== "__juce__invoke") return;
    program.calls.push({ name: payload.name, params: payload.params });
    // The program answers later, never inside the call.
    void Promise.resolve()
      .then(() => program.answer(payload.name, payload.params))
      .then((result) =>
        juce.backend.emitByBackend("__juce__complete", JSON.stringify({ promiseId: payload.resultId, result })));
  };
  return program;
}
