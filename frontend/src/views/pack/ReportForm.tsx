// Reporting a pack: a kind, what is wrong, sent as feedback about the pack.
import { useState } from "react";
import type { FeedbackReport } from "../../types";

export const reportKinds = [
  ["bug", "Something doesn't work"],
  ["wrong_category", "Wrong category / BPM / key"],
  ["bad_sound", "Bad sound (noise, clipping, silent)"],
  ["idea", "Idea or wish"],
  ["other", "Something else"],
] as const;

export const reportThanksText = "Thanks! We'll look at it.";
export const reportMessageLimit = 2000;

interface Props {
  label: string;
  packId: number;
  send(report: FeedbackReport): Promise<void>;
  done(thanks: string | null): void;
}

export default function ReportForm({ label, packId, send, done }: Props) {
  const [kind, setKind] = useState<string>("wrong_category");
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = () => {
    setBusy(true);
    setError(null);
    send({ kind, message: message.trim(), packId }).then(
      () => done(reportThanksText),
      (failure: unknown) => {
        setBusy(false);
        setError(failure instanceof Error ? failure.message : String(failure));
      }
    );
  };
  return (
    <form className="report-form" data-role="report-form" onSubmit={(event) => { event.preventDefault(); submit(); }}>
      <h2>{`Report: ${label}`}</h2>
      <select value={kind} onChange={(event) => setKind(event.target.value)} aria-label="Kind">
        {reportKinds.map(([value, text]) => (
          <option key={value} value={value}>{text}</option>
        ))}
      </select>
      <textarea value={message} maxLength={reportMessageLimit} rows={3} onChange={(event) => setMessage(event.target.value)} aria-label="Message" />
      {error !== null && <p className="report-error">{error}</p>}
      <div className="report-buttons">
        <button type="submit" className="primary small" disabled={busy || message.trim() === ""}>Send</button>
        <button type="button" className="secondary small" onClick={() => done(null)}>Cancel</button>
      </div>
    </form>
  );
}
