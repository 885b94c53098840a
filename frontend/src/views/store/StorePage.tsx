// The product pages: a section with its platform filter, shelves and products, and a product with
// its facts, files, tabs and screenshots.
import { useEffect, useMemo, useState } from "react";
import { client } from "../../api/client";
import * as native from "../../native/wrapper";
import { repairFilters } from "../../stored/windowPlace";
import type { FullProduct, Product, ProductFile, ProductPlatform, StoreSection, View } from "../../types";
import { coverGradient, coverInitials } from "../packs/coverFallback";
import { useServices, useUserData, useViewState } from "../ViewContext";
import {
  currentPlatform,
  fileSize,
  fileSystem,
  hasUpdate,
  membersOnly,
  membersText,
  platformChoices,
  productFacts,
  productTabs,
  sectionShelves,
  shownProducts,
  sortedFiles,
  updateText,
  type PlatformFilter,
  type ProductTabKey,
} from "./productRules";
import { downloadProductFile, type StoreDeps } from "./storeController";
import "./store.css";

export type Loaded<T> = { kind: "loading" } | { kind: "failed"; message: string } | { kind: "ready"; value: T };

export interface ImageAddresses {
  thumb(productId: number): string;
  shot(productId: number, n: number): string;
}

const thisPlatform: ProductPlatform | null = currentPlatform(typeof navigator === "undefined" ? "" : `${navigator.platform} ${navigator.userAgent}`);

const hexColour = /^#[0-9a-f]{3,8}$/i;

function ProductThumb({ product, images, className = "product-thumb" }: { product: Product; images: ImageAddresses; className?: string }) {
  const [failed, setFailed] = useState(false);
  if (!product.hasThumb || failed)
    return (
      <div className={`${className} fallback`} style={{ background: hexColour.test(product.color) ? product.color : coverGradient(product.name) }} aria-hidden="true">
        <span>{coverInitials(product.name)}</span>
      </div>
    );
  return <img className={className} src={images.thumb(product.id)} alt="" loading="lazy" onError={() => setFailed(true)} />;
}

function LoadFailed({ message, onRetry }: { message: string; onRetry(): void }) {
  return (
    <div className="load-error">
      <p>{message}</p>
      <button type="button" className="secondary small" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}

// ---- The section page ----

export interface SectionViewProps {
  sectionId: number;
  section: Loaded<StoreSection>;
  platform: PlatformFilter;
  query: string;
  stored: Readonly<Record<string, string>>;
  images: ImageAddresses;
  onPlatform(platform: PlatformFilter): void;
  onOpen(product: Product): void;
  onRetry(): void;
}

function ProductCard({ product, updated, images, onOpen }: { product: Product; updated: boolean; images: ImageAddresses; onOpen(product: Product): void }) {
  return (
    <button type="button" className="product-card" data-role="product-card" data-product-id={product.id} title={product.name} onClick={() => onOpen(product)}>
      <ProductThumb product={product} images={images} />
      <span className="product-card-text">
        <span className="product-card-name">{product.name}</span>
        <span className="product-card-sub">{product.shortDescription}</span>
        <span className="product-card-tags">
          {product.access === "free" ? <span className="product-tag free">Free</span> : <span className="product-tag">Members</span>}
          {updated && <span className="product-tag update">{updateText}</span>}
          {product.version !== "" && <span className="product-card-version">v{product.version}</span>}
        </span>
      </span>
    </button>
  );
}

export function SectionView({ sectionId, section, platform, query, stored, images, onPlatform, onOpen, onRetry }: SectionViewProps) {
  const ready = section.kind === "ready" ? section.value : null;
  const shelves = ready !== null ? sectionShelves(ready, platform, query) : [];
  const shown = ready !== null ? shownProducts(ready.products, platform, query) : [];
  const filtered = platform !== "all" || query.trim() !== "";
  const card = (product: Product) => <ProductCard key={product.id} product={product} updated={hasUpdate(product, stored)} images={images} onOpen={onOpen} />;
  return (
    <div className="store-section" data-role="store-section" data-section-id={sectionId}>
      <header className="view-head">
        <h1>{ready?.name ?? "\u00a0"}</h1>
        <p className="section-sub">{ready?.description ?? "\u00a0"}</p>
      </header>
      <div className="platform-filter" role="group" aria-label="Platform">
        {platformChoices.map((choice) => (
          <button
            key={choice.value}
            type="button"
            className={choice.value === platform ? "platform-choice on" : "platform-choice"}
            data-role="platform"
            data-platform={choice.value}
            aria-pressed={choice.value === platform}
            onClick={() => onPlatform(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
      {section.kind === "failed" && <LoadFailed message={section.message} onRetry={onRetry} />}
      {shelves.map((shelf) => (
        <section key={shelf.key} className="product-shelf" data-shelf={shelf.key}>
          <h2>{shelf.title}</h2>
          <div className="product-row">{shelf.products.map(card)}</div>
        </section>
      ))}
      {section.kind !== "failed" && (
        <section className="product-shelf" data-shelf="all">
          <h2>All products</h2>
          <div className="product-grid">
            {section.kind === "loading" && Array.from({ length: 6 }, (_, i) => <div key={i} className="product-card ghost" />)}
            {shown.map(card)}
          </div>
          {ready !== null && shown.length === 0 && <p className="empty">{filtered ? "No products match these filters." : "No products here yet."}</p>}
        </section>
      )}
    </div>
  );
}

// ---- The product page ----

export interface ProductViewProps {
  productId: number;
  product: Loaded<FullProduct>;
  platform: ProductPlatform | null;
  stored: Readonly<Record<string, string>>;
  planActive: boolean;
  tab: ProductTabKey | null;
  busy: ReadonlySet<number>;
  images: ImageAddresses;
  onTab(tab: ProductTabKey): void;
  onDownload(product: FullProduct, file: ProductFile): void;
  onRetry(): void;
}

const kindNames: Record<ProductFile["kind"], string> = { magnet: "Torrent", link: "Link", upload: "File" };

export function ProductView({ productId, product, platform, stored, planActive, tab, busy, images, onTab, onDownload, onRetry }: ProductViewProps) {
  if (product.kind !== "ready")
    return (
      <div className="product-page" data-role="product-page" data-product-id={productId}>
        {product.kind === "failed" ? <LoadFailed message={product.message} onRetry={onRetry} /> : <div className="product-ghost" aria-busy="true" />}
      </div>
    );
  const p = product.value;
  const tabs = productTabs(p);
  const open = tabs.find((t) => t.key === tab) ?? tabs[0];
  const files = sortedFiles(p.files, platform);
  return (
    <div className="product-page" data-role="product-page" data-product-id={p.id}>
      <header className="product-head">
        <ProductThumb product={p} images={images} className="product-hero" />
        <div className="product-title">
          <h1>{p.name}</h1>
          {p.shortDescription !== "" && <p className="section-sub">{p.shortDescription}</p>}
          <div className="product-card-tags">
            {p.access === "free" ? <span className="product-tag free">Free</span> : <span className="product-tag">Members</span>}
            {hasUpdate(p, stored) && <span className="product-tag update">{updateText}</span>}
          </div>
        </div>
        <dl className="product-facts">
          {productFacts(p).map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      </header>
      {membersOnly(p, planActive) && (
        <p className="product-members" data-role="product-members">
          {membersText}
        </p>
      )}
      {files.length > 0 && (
        <section className="product-files" aria-label="Downloads">
          {files.map((file) => (
            <div key={file.id} className={file.platform === platform ? "product-file this-system" : "product-file"} data-role="product-file" data-file-id={file.id}>
              <span className="product-file-label">{file.label !== "" ? file.label : file.fileName}</span>
              <span className="product-file-meta">{[fileSystem(file), kindNames[file.kind], fileSize(file.size)].filter((t) => t !== "").join(" · ")}</span>
              <button type="button" className="secondary small" data-role="product-download" disabled={busy.has(file.id)} onClick={() => onDownload(p, file)}>
                Download
              </button>
            </div>
          ))}
        </section>
      )}
      {tabs.length > 0 && open !== undefined && (
        <section className="product-tabs">
          <div className="product-tab-row" role="tablist">
            {tabs.map((t) => (
              <button
                key={t.key}
                type="button"
                role="tab"
                className={t.key === open.key ? "product-tab on" : "product-tab"}
                data-role="product-tab"
                data-tab={t.key}
                aria-selected={t.key === open.key}
                onClick={() => onTab(t.key)}
              >
                {t.label}
              </button>
            ))}
          </div>
          <div className="product-tab-text" role="tabpanel">
            {open.text}
          </div>
        </section>
      )}
      {p.screenshotCount > 0 && (
        <section className="product-shots" aria-label="Screenshots">
          {Array.from({ length: Math.min(p.screenshotCount, 100) }, (_, n) => (
            <img key={n} className="product-shot" src={images.shot(p.id, n)} alt="" loading="lazy" />
          ))}
        </section>
      )}
    </div>
  );
}

// ---- Wiring ----

const images: ImageAddresses = { thumb: (id) => client.productThumbUrl(id), shot: (id, n) => client.productShotUrl(id, n) };

function useLoaded<T>(load: () => Promise<T>, key: number): [Loaded<T>, () => void] {
  const [attempt, setAttempt] = useState(0);
  const [state, setState] = useState<Loaded<T>>({ kind: "loading" });
  useEffect(() => {
    let current = true;
    setState((s) => (s.kind === "ready" ? s : { kind: "loading" }));
    load().then(
      (value) => current && setState({ kind: "ready", value }),
      (error: unknown) => current && setState({ kind: "failed", message: error instanceof Error ? error.message : String(error) })
    );
    return () => {
      current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, attempt]);
  return [state, () => setAttempt((n) => n + 1)];
}

function SectionPage({ sectionId }: { sectionId: number }) {
  const { store } = useServices();
  const { query } = useViewState();
  const data = useUserData();
  const [platform, setPlatform] = useState<PlatformFilter>("all");
  const [section, retry] = useLoaded(() => client.section(sectionId), sectionId);
  const open = (product: Product) =>
    store.dispatch({ type: "open", entry: { view: { kind: "product", productId: product.id, sectionId }, filters: repairFilters(undefined) } });
  return <SectionView sectionId={sectionId} section={section} platform={platform} query={query} stored={data.products} images={images} onPlatform={setPlatform} onOpen={open} onRetry={retry} />;
}

function ProductPage({ productId }: { productId: number }) {
  const services = useServices();
  const { me } = useViewState();
  const data = useUserData();
  const [tab, setTab] = useState<ProductTabKey | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<number>>(new Set());
  const [product, retry] = useLoaded(() => client.product(productId), productId);
  const deps = useMemo<StoreDeps>(
    () => ({ backend: client, openUrl: (url, text) => native.openUrl(url, text), userData: services.session?.userData ?? null, store: services.store }),
    [services]
  );
  const download = (p: FullProduct, file: ProductFile) => {
    setBusy((s) => new Set(s).add(file.id));
    void downloadProductFile(deps, p, file).finally(() =>
      setBusy((s) => {
        const next = new Set(s);
        next.delete(file.id);
        return next;
      })
    );
  };
  return (
    <ProductView
      productId={productId}
      product={product}
      platform={thisPlatform}
      stored={data.products}
      planActive={me.plan.active}
      tab={tab}
      busy={busy}
      images={images}
      onTab={setTab}
      onDownload={download}
      onRetry={retry}
    />
  );
}

export default function StorePage({ view }: { view: Extract<View, { kind: "store" } | { kind: "product" }> }) {
  return view.kind === "store" ? <SectionPage sectionId={view.sectionId} /> : <ProductPage productId={view.productId} />;
}
