import type { View } from "../../types";
import Placeholder from "../Placeholder";

export default function StorePage({ view }: { view: Extract<View, { kind: "store" } | { kind: "product" }> }) {
  return <Placeholder name="store" text={view.kind === "store" ? "The section's products go here." : "The product goes here."} />;
}
