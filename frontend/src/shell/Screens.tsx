// The shell's screens that hold no form: outside the program, starting, offline and update.
import { useState, type ReactNode } from "react";
import OfflineLibrary from "../views/offline/OfflineLibrary";

export function OutsideScreen() {
  return (
    <main className="shell outside" data-shell="outside">
      <div className="outside-text">
        <h1>Velmoranth</h1>
        <p>This interface runs inside the Velmoranth app or plugin.</p>
      </div>
    </main>
  );
}

export function StartingScreen() {
  return (
    <main className="shell starting" data-shell="starting" aria-busy="true">
      <div className="spinner" role="status" aria-label="Loading" />
    </main>
  );
}

interface RetryProps {
  message: string;
  retry(): Promise<void>;
}

function RetryButton({ label, retry }: { label: string; retry(): Promise<void> }) {
  const [busy, setBusy] = useState(false);
  return (
    <button
      className="primary"
      type="button"
      data-role="retry"
      disabled={busy}
      onClick={() => {
        setBusy(true);
        void retry().finally(() => setBusy(false));
      }}
    >
      {label}
    </button>
  );
}

export const offlineStillWorks = "Your downloaded sounds still work — play them and drag them into your DAW.";

// With a saved sign-in the downloaded sounds stay usable; without one there is nothing to show.
export function OfflineScreen({ message, retry, tokenHeld, library = <OfflineLibrary /> }: RetryProps & { tokenHeld: boolean; library?: ReactNode }) {
  if (tokenHeld) {
    return (
      <main className="shell offline with-library" data-shell="offline">
        <div className="offline-bar" role="status">
          <div>
            <h1 className="offline-title">You're offline</h1>
            <p>
              <span data-role="shell-message">{message}</span> <span>{offlineStillWorks}</span>
            </p>
          </div>
          <RetryButton label="Try again" retry={retry} />
        </div>
        <section className="offline-library" data-role="offline-library" aria-label="Offline library">
          {library}
        </section>
      </main>
    );
  }
  return (
    <main className="shell offline" data-shell="offline">
      <div className="card message-card">
        <h1>Can't connect</h1>
        <p data-role="shell-message">{message}</p>
        <RetryButton label="Try again" retry={retry} />
      </div>
    </main>
  );
}

export function UpdateScreen({ message, retry }: RetryProps) {
  return (
    <main className="shell update" data-shell="update">
      <div className="card message-card">
        <h1>Update Velmoranth</h1>
        <p data-role="shell-message">{message}</p>
        <RetryButton label="Check again" retry={retry} />
      </div>
    </main>
  );
}
