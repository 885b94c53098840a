import { useState } from "react";
import type { Pack } from "../../types";
import { useServices } from "../ViewContext";
import { coverGradient, coverInitials } from "./coverFallback";

// The pack's image, or its gradient and initials when it has none or it fails to load.
export default function PackCover({ pack, className = "cover" }: { pack: Pack; className?: string }) {
  const { coverUrl } = useServices();
  const [failed, setFailed] = useState(false);
  if (!pack.hasCover || failed)
    return (
      <div className={`${className} fallback`} style={{ background: coverGradient(pack.name) }} aria-hidden="true">
        <span>{coverInitials(pack.name)}</span>
      </div>
    );
  return <img className={className} src={coverUrl(pack.id)} alt="" loading="lazy" onError={() => setFailed(true)} />;
}
