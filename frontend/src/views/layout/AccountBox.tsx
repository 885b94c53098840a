import { useState } from "react";
import { planLine } from "../../shell/planLine";
import { useServices, useViewState } from "../ViewContext";

export default function AccountBox() {
  const { signOut } = useServices();
  const { me } = useViewState();
  const [busy, setBusy] = useState(false);
  return (
    <div className="account-box">
      <div className="account">
        <p className="account-name" data-role="account-name">
          {me.name}
        </p>
        <p className="plan-line" data-role="plan-line">
          {planLine(me.plan)}
        </p>
      </div>
      <div className="account-actions">
        {!me.plan.active && (
          <button type="button" className="upgrade" data-role="upgrade">
            Upgrade
          </button>
        )}
        <button
          type="button"
          className="secondary small"
          data-role="sign-out"
          disabled={busy}
          onClick={() => {
            setBusy(true);
            void signOut().finally(() => setBusy(false));
          }}
        >
          Sign out
        </button>
      </div>
    </div>
  );
}
