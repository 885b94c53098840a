// "Send feedback", or "Report: <label>" about a sound or a pack.
import Dialog from "../dialogs/Dialog";
import type { FeedbackTarget } from "../dialogs/dialogTypes";
import { useServices } from "../ViewContext";
import { feedbackKinds, feedbackMessageLimit, feedbackThanksText, feedbackTitle, messageRequired, type FeedbackKind } from "./feedback";
import { FeedbackController, type FeedbackState } from "./FeedbackController";
import { feedbackDeps } from "./socialDeps";
import { useController } from "./useController";
import "./social.css";

export function FeedbackForm({ controller, state, onCancel }: { controller: FeedbackController; state: FeedbackState; onCancel(): void }) {
  const required = messageRequired(controller.target);
  return (
    <form
      className="feedback-form"
      onSubmit={(event) => {
        event.preventDefault();
        void controller.send();
      }}
    >
      <label className="social-label" htmlFor="feedback-kind">Kind</label>
      <select id="feedback-kind" className="social-field social-select" data-role="feedback-kind" value={state.kind} onChange={(event) => controller.setKind(event.target.value as FeedbackKind)}>
        {feedbackKinds.map(([value, label]) => (
          <option key={value} value={value}>{label}</option>
        ))}
      </select>
      <label className="social-label" htmlFor="feedback-message">{required ? "Message" : "Message (optional)"}</label>
      <textarea
        id="feedback-message"
        className="social-field feedback-message"
        data-role="feedback-message"
        value={state.message}
        maxLength={feedbackMessageLimit}
        rows={6}
        onChange={(event) => controller.setMessage(event.target.value)}
      />
      {state.error !== null && <p className="social-error" data-role="feedback-error" role="alert">{state.error}</p>}
      <div className="social-buttons">
        <button type="button" className="secondary small" onClick={onCancel}>Cancel</button>
        <button type="submit" className="primary small" data-role="feedback-send" disabled={!controller.canSend()} aria-busy={state.sending}>Send</button>
      </div>
    </form>
  );
}

export default function FeedbackDialog({ target, onClose }: { target: FeedbackTarget | null; onClose(): void }) {
  const { store } = useServices();
  const [controller, state] = useController(
    () =>
      new FeedbackController(target, feedbackDeps, () => {
        onClose();
        store.showToast(feedbackThanksText);
      })
  );
  return (
    <Dialog name="feedback" title={feedbackTitle(target)} onClose={onClose}>
      <FeedbackForm controller={controller} state={state} onCancel={onClose} />
    </Dialog>
  );
}
