// Downloading a product's file: the backend's address opened by the program, the version kept in the
// user data, and what the user is told.
import { ApiError } from "../../api/ApiError";
import type { FullProduct, ProductDownloadAnswer, ProductFile, StoreSection, UserData } from "../../types";
import type { ViewStore } from "../state/ViewStore";
import { notOpenedText, startedText, withStoredVersion } from "./productRules";

export interface StoreBackend {
  section(id: number): Promise<StoreSection>;
  product(id: number): Promise<FullProduct>;
  productDownload(id: number, fileId: number): Promise<ProductDownloadAnswer>;
}

export interface StoreDeps {
  backend: StoreBackend;
  openUrl(url: string, text: string): Promise<boolean>;
  userData: { update(change: (data: UserData) => UserData): void } | null;
  store: ViewStore;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function downloadProductFile(deps: StoreDeps, product: FullProduct, file: ProductFile): Promise<void> {
  const { store } = deps;
  let answer: ProductDownloadAnswer;
  try {
    answer = await deps.backend.productDownload(product.id, file.id);
  } catch (error) {
    if (error instanceof ApiError && error.code === "plan_required") store.dispatch({ type: "plans", reason: error.message });
    else store.showError(messageOf(error));
    return;
  }
  let opened = false;
  try {
    opened = await deps.openUrl(answer.url, "");
  } catch (error) {
    console.error("Velmoranth: openUrl failed", error);
  }
  if (!opened) {
    store.showError(notOpenedText);
    return;
  }
  const version = answer.version !== "" ? answer.version : product.version;
  deps.userData?.update((data) => ({ ...data, products: withStoredVersion(data.products, product.id, version) }));
  store.showToast(startedText(file));
}
