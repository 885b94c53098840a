import { useEffect, useMemo, useSyncExternalStore } from "react";
import * as native from "../../native/wrapper";
import type { PlanOffer } from "../../types";
import Dialog from "../dialogs/Dialog";
import { useDownloads } from "../downloads/DownloadsContext";
import { useServices, useViewState } from "../ViewContext";
import { dollars, perMonth, planDuration, plansIntro, plansTitle, rupees, type ChannelKind } from "./planRules";
import { PlansController, type PlansSnapshot } from "./plansController";
import "./plans.css";

export interface PlansDialogProps {
  reason: string;
  planActive: boolean;
  plans: PlansSnapshot;
  onChoose(planId: number): void;
  onSend(kind: ChannelKind): void;
  onCheckPaid(): void;
  onClose(): void;
}

function PlanCard({ plan, chosen, onChoose }: { plan: PlanOffer; chosen: boolean; onChoose(id: number): void }) {
  const usd = dollars(plan.priceUsd);
  const monthly = perMonth(plan);
  const length = planDuration(plan.durationDays);
  return (
    <button
      type="button"
      className={chosen ? "plan-card chosen" : "plan-card"}
      data-role="plan"
      data-plan-id={plan.id}
      aria-pressed={chosen}
      onClick={() => onChoose(plan.id)}
    >
      <span className="plan-top">
        <span className="plan-name">{plan.name}</span>
        {plan.badge !== "" && <span className="plan-badge">{plan.badge}</span>}
      </span>
      {length !== "" && <span className="plan-length">{length}</span>}
      <span className="plan-price">
        <span className="plan-inr">{rupees(plan.priceInr)}</span>
        {usd !== "" && <span className="plan-usd">{usd}</span>}
      </span>
      <span className="plan-month">{monthly}</span>
    </button>
  );
}

export function PlansDialogView({ reason, planActive, plans, onChoose, onSend, onCheckPaid, onClose }: PlansDialogProps) {
  const { chosen } = plans;
  return (
    <Dialog name="plans" title={plansTitle(planActive)} onClose={onClose} wide>
      <div className="plans" data-role="plans-dialog">
        {reason !== "" && <p className="plans-reason">{reason}</p>}
        <p className="plans-intro">{plansIntro}</p>
        {plans.plans === "loading" && (
          <div className="plan-grid" aria-busy="true">
            <div className="plan-card placeholder" />
            <div className="plan-card placeholder" />
            <div className="plan-card placeholder" />
          </div>
        )}
        {Array.isArray(plans.plans) && (
          <div className="plan-grid">
            {plans.plans.map((plan) => (
              <PlanCard key={plan.id} plan={plan} chosen={chosen?.id === plan.id} onChoose={onChoose} />
            ))}
          </div>
        )}
        {plans.plans === "failed" && (
          <p className="plans-error" data-role="plans-error">
            {plans.loadError ?? "The plans could not be loaded."}
          </p>
        )}
        {chosen !== null && (
          <section className="plan-buy" aria-label="How to buy">
            <p className="plan-buy-lead">
              To buy <strong>{chosen.name}</strong>, send this message. It is copied for you when a channel opens.
            </p>
            <p className="plan-message" data-role="plan-message">
              {plans.message}
            </p>
            <div className="plan-channels">
              {plans.channels.map((channel) => (
                <button key={channel.kind} type="button" className="plan-channel" data-role="plan-channel" data-channel={channel.kind} onClick={() => onSend(channel.kind)}>
                  <span className="plan-channel-name">{channel.label}</span>
                  <span className="plan-channel-contact">{channel.contact}</span>
                </button>
              ))}
            </div>
          </section>
        )}
        {plans.status !== null && (
          <p className="plans-status" data-role="plans-status" role="status">
            {plans.status}
          </p>
        )}
        {plans.error !== null && (
          <p className="plans-error" data-role="plans-error" role="alert">
            {plans.error}
          </p>
        )}
        <div className="plans-buttons">
          <button type="button" className="plans-paid" data-role="plan-paid" disabled={plans.checking} onClick={onCheckPaid}>
            {plans.checking ? "Checking…" : "I've paid — check my plan"}
          </button>
          <button type="button" className="plans-close" data-role="plans-close" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </Dialog>
  );
}

export default function PlansDialog() {
  const services = useServices();
  const { store } = services;
  const { plansReason, me } = useViewState();
  const downloads = useDownloads();
  const controller = useMemo(
    () =>
      new PlansController({
        storeInfo: () => (downloads === null ? Promise.reject(new Error("The plans could not be loaded.")) : downloads.plans()),
        openUrl: (url, text) => native.openUrl(url, text),
        refreshAccount: () => services.refreshAccount(),
        store,
      }),
    [downloads, services, store]
  );
  const open = plansReason !== null;
  useEffect(() => {
    if (!open) return;
    void controller.open();
    return () => controller.close();
  }, [open, controller]);
  const plans = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  if (plansReason === null) return null;
  return (
    <PlansDialogView
      reason={plansReason}
      planActive={me.plan.active}
      plans={plans}
      onChoose={(id) => controller.choose(id)}
      onSend={(kind) => void controller.send(kind)}
      onCheckPaid={() => void controller.checkPaid()}
      onClose={() => store.dispatch({ type: "plans", reason: null })}
    />
  );
}
