// What the plans dialog does: loads the store's plans, builds the purchase message for the chosen
// plan, opens a contact channel with it and checks whether a payment switched the plan on.
import type { PlanOffer, StoreInfo } from "../../types";
import type { ViewStore } from "../state/ViewStore";
import { activeText, notActiveText, notOpenedText, purchaseChannels, purchaseMessage, type Channel, type ChannelKind } from "./planRules";

export type PlansList = PlanOffer[] | "loading" | "failed";

export interface PlansSnapshot {
  plans: PlansList;
  loadError: string | null;
  chosen: PlanOffer | null;
  message: string;
  channels: Channel[];
  // The last outcome: a channel that did not open, or a plan not switched on yet.
  status: string | null;
  error: string | null;
  checking: boolean;
}

export interface PlansDeps {
  storeInfo(): Promise<StoreInfo>;
  // The program opens the address and puts the text on the clipboard.
  openUrl(url: string, text: string): Promise<boolean>;
  // Settles once the view holds the refreshed account record.
  refreshAccount(): Promise<void>;
  store: ViewStore;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const closedState = (): PlansSnapshot => ({
  plans: "loading",
  loadError: null,
  chosen: null,
  message: "",
  channels: [],
  status: null,
  error: null,
  checking: false,
});

export class PlansController {
  private state: PlansSnapshot = closedState();
  private info: StoreInfo | null = null;
  // Raised by every open and close, so that answers for an earlier opening change nothing.
  private opening = 0;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly deps: PlansDeps) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly snapshot = (): PlansSnapshot => this.state;

  private set(change: Partial<PlansSnapshot>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  async open(): Promise<void> {
    const opening = ++this.opening;
    this.info = null;
    this.set(closedState());
    try {
      const info = await this.deps.storeInfo();
      if (opening !== this.opening) return;
      this.info = info;
      this.set({ plans: info.plans });
    } catch (error) {
      if (opening !== this.opening) return;
      console.error("Velmoranth: the plans could not be loaded", error);
      this.set({ plans: "failed", loadError: messageOf(error) });
    }
  }

  close(): void {
    this.opening++;
    this.info = null;
    this.set(closedState());
  }

  choose(planId: number): void {
    const plan = this.info?.plans.find((p) => p.id === planId);
    if (this.info === null || plan === undefined) return;
    const message = purchaseMessage(this.info.message, plan, this.deps.store.snapshot().me.email);
    this.set({ chosen: plan, message, channels: purchaseChannels(this.info, plan.name, message), status: null, error: null });
  }

  async send(kind: ChannelKind): Promise<void> {
    const channel = this.state.channels.find((c) => c.kind === kind);
    if (channel === undefined) return;
    const opening = this.opening;
    this.set({ status: null, error: null });
    let opened = false;
    try {
      opened = await this.deps.openUrl(channel.address, this.state.message);
    } catch (error) {
      console.error("Velmoranth: openUrl failed", error);
    }
    if (opening === this.opening && !opened) this.set({ status: notOpenedText(channel) });
  }

  // "I've paid — check my plan".
  async checkPaid(): Promise<void> {
    if (this.state.checking) return;
    const opening = this.opening;
    this.set({ checking: true, status: null, error: null });
    try {
      await this.deps.refreshAccount();
    } catch (error) {
      if (opening === this.opening) this.set({ checking: false, error: messageOf(error) });
      return;
    }
    if (opening !== this.opening) return;
    const { plan } = this.deps.store.snapshot().me;
    if (!plan.active) {
      this.set({ checking: false, status: notActiveText });
      return;
    }
    const name = plan.name ?? this.state.chosen?.name ?? "Velmoranth";
    this.close();
    this.deps.store.dispatch({ type: "plans", reason: null });
    this.deps.store.showToast(activeText(name));
  }
}
