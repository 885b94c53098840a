import Placeholder from "../Placeholder";

export default function WhatsNewPanel() {
  return <Placeholder name="whats-new" text="" />;
}
