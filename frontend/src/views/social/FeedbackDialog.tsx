import Dialog from "../dialogs/Dialog";
import type { FeedbackTarget } from "../dialogs/dialogTypes";
export default function FeedbackDialog({ target, onClose }: { target: FeedbackTarget | null; onClose(): void }) {
  return (
    <Dialog name="feedback" title={target === null ? "Send feedback" : `Report: ${target.label}`} onClose={onClose}>
      <p className="muted">The feedback form goes here.</p>
    </Dialog>
  );
}
