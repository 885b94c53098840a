import { useCallback, useState } from "react";
import { planLine } from "../../shell/planLine";
import AccountMenu from "../account/AccountMenu";
import { useViewState } from "../ViewContext";

export default function AccountBox() {
  const { me } = useViewState();
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  return (
    <div className="account-box">
      <button
        type="button"
        className={open ? "account-button open" : "account-button"}
        data-role="account-menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
      >
        <span className="account">
          <span className="account-name" data-role="account-name">
            {me.name}
          </span>
          <span className="plan-line" data-role="plan-line">
            {planLine(me.plan)}
          </span>
        </span>
        <span className="account-caret" aria-hidden="true" />
      </button>
      {open && <AccountMenu onClose={close} />}
    </div>
  );
}
