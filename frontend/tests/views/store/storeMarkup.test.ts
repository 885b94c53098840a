// The product pages as they render: the section's filter, shelves and cards; the product's facts,
// files, tabs and screenshots, and their hooks.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { expect, test } from "vitest";
import { buildFullProduct, buildProduct } from "../../../src/api/records";
import type { FullProduct, StoreSection } from "../../../src/types";
import { ProductView, SectionView, type Loaded } from "../../../src/views/store/StorePage";

const texts = (html: string) =>
  html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").replaceAll("&nbsp;", " ").replaceAll("\u00a0", " ").trim())
    .filter((part) => part !== "");
const nothing = () => {};
const images = { thumb: (id: number) => `https://api.test/thumb/${id}`, shot: (id: number, n: number) => `https://api.test/shot/${id}/${n}` };

const products = Array.from({ length: 5 }, (_, i) =>
  buildProduct({ id: i + 1, sectionId: 1, name: `Tool ${i + 1}`, shortDescription: "Small", version: "1.0", platforms: i === 0 ? ["linux"] : ["windows"], access: i === 0 ? "free" : "premium" })!
);
const section: StoreSection = { id: 1, name: "Plug-ins", icon: "", description: "Small tools.", featured: products.slice(0, 1), newReleases: products.slice(0, 2), popular: [], products };
const sectionHtml = (fields: { section?: Loaded<StoreSection>; platform?: "all" | "linux"; query?: string }) =>
  renderToStaticMarkup(createElement(SectionView, { sectionId: 1, section: { kind: "ready", value: section }, platform: "all", query: "", stored: { "2": "0.9" }, images, onPlatform: nothing, onOpen: nothing, onRetry: nothing, ...fields }));

const card = (n: number, update = false) => [`T${n}`, `Tool ${n}`, "Small", n === 1 ? "Free" : "Members", ...(update ? ["Update available"] : []), "v1.0"];

test("a section without filters and with five products: the shelves, then all products", () => {
  const html = sectionHtml({});
  expect(texts(html)).toEqual([
    "Plug-ins", "Small tools.", "All", "Windows", "Mac", "Linux",
    "Featured", ...card(1),
    "New releases", ...card(1), ...card(2, true),
    "All products", ...[1, 2, 3, 4, 5].flatMap((n) => [...card(n, n === 2)]),
  ]);
  for (const hook of ['data-role="store-section" data-section-id="1"', 'data-role="platform" data-platform="all" aria-pressed="true"', 'data-role="product-card" data-product-id="5"'])
    expect(html).toContain(hook);
});

test.each([
  ["a platform", { platform: "linux" as const }, ["Plug-ins", "Small tools.", "All", "Windows", "Mac", "Linux", "All products", ...card(1)]],
  ["a query matching nothing", { query: "reverb" }, ["Plug-ins", "Small tools.", "All", "Windows", "Mac", "Linux", "All products", "No products match these filters."]],
  ["while loading", { section: { kind: "loading" as const } }, ["All", "Windows", "Mac", "Linux", "All products"]],
  ["a failure", { section: { kind: "failed" as const, message: "Section not found" } }, ["All", "Windows", "Mac", "Linux", "Section not found", "Try again"]],
])("a section with %s", (_, fields, expected) => {
  expect(texts(sectionHtml(fields))).toEqual(expected);
});

const product: FullProduct = buildFullProduct({
  id: 2, sectionId: 1, name: "Tape Saturator", shortDescription: "Warm tape colour", version: "2.0.1", platforms: ["windows", "mac"], formats: ["VST3"],
  category: "Effect", access: "premium", screenshotCount: 2, downloadCount: 4, description: "Adds glue.", installGuide: "", quickGuide: "Drive to taste.", changelog: "", requirements: "Windows 10.",
  files: [
    { id: 2, platform: "windows", label: "Installer for Windows", kind: "link", fileName: "t.exe", size: 0 },
    { id: 3, platform: "mac", label: "Torrent for Mac", kind: "magnet", fileName: "t.dmg", size: 3_500_000 },
  ],
})!;
const productHtml = (fields: { planActive?: boolean; tab?: "quickstart" | null; stored?: Record<string, string> }) =>
  renderToStaticMarkup(createElement(ProductView, { productId: 2, product: { kind: "ready", value: product }, platform: "mac", stored: {}, planActive: true, tab: null, busy: new Set<number>(), images, onTab: nothing, onDownload: nothing, onRetry: nothing, ...fields }));

const facts = ["Version", "2.0.1", "Systems", "Windows, Mac", "Formats", "VST3", "Category", "Effect", "Access", "Members", "Downloads", "4"];
const files = ["Torrent for Mac", "Mac · Torrent · 3.3 MB", "Download", "Installer for Windows", "Windows · Link", "Download"];

test.each([
  ["with a plan", {}, ["TS", "Tape Saturator", "Warm tape colour", "Members", ...facts, ...files, "About", "Quick start", "Requirements", "Adds glue."]],
  ["without a plan, an older version downloaded", { planActive: false, stored: { "2": "2.0.0" } }, ["TS", "Tape Saturator", "Warm tape colour", "Members", "Update available", ...facts, "For members — upgrade to download.", ...files, "About", "Quick start", "Requirements", "Adds glue."]],
  ["another tab open", { tab: "quickstart" as const }, ["TS", "Tape Saturator", "Warm tape colour", "Members", ...facts, ...files, "About", "Quick start", "Requirements", "Drive to taste."]],
])("a product %s", (_, fields, expected) => {
  const html = productHtml(fields);
  expect(texts(html)).toEqual(expected);
  for (const hook of ['data-role="product-page" data-product-id="2"', 'data-role="product-file" data-file-id="3"', 'data-role="product-download"', 'data-role="product-tab" data-tab="requirements"', 'src="https://api.test/shot/2/1"'])
    expect(html).toContain(hook);
  expect(html).not.toContain('data-tab="installation"');
});
