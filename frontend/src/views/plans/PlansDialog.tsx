import { useEffect, useState } from "react";
import type { PlanOffer } from "../../types";
import { useDownloads } from "../downloads/DownloadsContext";
import { useServices, useViewState } from "../ViewContext";
import "./plans.css";

export type PlansList = PlanOffer[] | "loading" | "failed";

export interface PlansDialogProps {
  reason: string;
  plans: PlansList;
  onClose(): void;
}

const days = (n: number) => `${n} ${n === 1 ? "day" : "days"}`;

export function planText(plan: PlanOffer): string {
  const prices = [plan.priceInr > 0 ? `₹${plan.priceInr}` : "", plan.priceUsd > 0 ? `$${plan.priceUsd}` : ""].filter((p) => p !== "");
  return [plan.name, plan.durationDays > 0 ? days(plan.durationDays) : "", prices.join(" / ")].filter((p) => p !== "").join(" · ");
}

// Why a plan is needed and which plans there are, as text; the full dialog comes later.
export function PlansDialogView({ reason, plans, onClose }: PlansDialogProps) {
  return (
    <div className="plans-backdrop" onClick={onClose}>
      <div
        className="plans-dialog"
        data-role="plans-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="plans-reason"
        onClick={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (e.key === "Escape") onClose();
        }}
      >
        <p className="plans-reason" id="plans-reason">{reason}</p>
        {plans === "loading" && <p className="muted">Loading plans…</p>}
        {plans === "failed" && <p className="muted">The plans could not be loaded.</p>}
        {Array.isArray(plans) && plans.length > 0 && (
          <ul className="plans-list">
            {plans.map((plan) => (
              <li key={plan.id} className="plan-offer">
                <span>{planText(plan)}</span>
                {plan.badge !== "" && <span className="plan-badge">{plan.badge}</span>}
              </li>
            ))}
          </ul>
        )}
        <div className="plans-buttons">
          <button type="button" className="plans-close" data-role="plans-close" autoFocus onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}

export default function PlansDialog() {
  const { store } = useServices();
  const { plansReason } = useViewState();
  const downloads = useDownloads();
  const [plans, setPlans] = useState<PlansList>("loading");
  const open = plansReason !== null;
  useEffect(() => {
    if (!open || downloads === null) return;
    let current = true;
    setPlans("loading");
    downloads.plans().then(
      (info) => {
        if (current) setPlans(info.plans);
      },
      (error: unknown) => {
        console.error("Velmoranth: the plans could not be loaded", error);
        if (current) setPlans("failed");
      }
    );
    return () => {
      current = false;
    };
  }, [open, downloads]);
  if (plansReason === null) return null;
  return <PlansDialogView reason={plansReason} plans={plans} onClose={() => store.dispatch({ type: "plans", reason: null })} />;
}
