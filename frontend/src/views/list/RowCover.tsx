import { memo, useState } from "react";
import { coverGradient, coverInitials } from "../packs/coverFallback";

// The pack's cover over its gradient and initials, which stay when the image is missing or fails.
function RowCover({ url, packName, className = "row-cover" }: { url: string; packName: string; className?: string }) {
  const [failed, setFailed] = useState(false);
  return (
    <div className={className} style={{ background: coverGradient(packName) }} aria-hidden="true">
      <span>{coverInitials(packName)}</span>
      {!failed && url !== "" && <img src={url} alt="" draggable={false} decoding="async" onError={() => setFailed(true)} />}
    </div>
  );
}

export default memo(RowCover);
