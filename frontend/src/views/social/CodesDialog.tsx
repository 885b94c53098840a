import Dialog from "../dialogs/Dialog";

export default function CodesDialog({ tab, onClose }: { tab: "redeem" | "invite"; onClose(): void }) {
  return (
    <Dialog name="codes" title="Codes & invites" onClose={onClose}>
      <p className="muted">{tab}</p>
    </Dialog>
  );
}
