import { useEffect } from "react";

interface AppProps {
  insideProgram: boolean;
  onMounted: () => void;
}

// The shell's first state: a spinner while the page starts inside the program, or the two texts
// when the page is opened anywhere else.
export default function App({ insideProgram, onMounted }: AppProps) {
  useEffect(() => {
    onMounted();
  }, [onMounted]);

  if (!insideProgram) {
    return (
      <main className="outside">
        <h1>Velmoranth</h1>
        <p>This interface runs inside the Velmoranth app or plugin.</p>
      </main>
    );
  }

  return (
    <main className="starting" aria-busy="true">
      <div className="spinner" role="status" aria-label="Loading" />
    </main>
  );
}
