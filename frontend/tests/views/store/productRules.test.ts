// The product pages' rules: shelves, filters, files, tabs, updates and the download texts.
import { describe, expect, test } from "vitest";
import { buildFullProduct, buildProduct } from "../../../src/api/records";
import type { FullProduct, Product, ProductFile, StoreSection } from "../../../src/types";
import {
  currentPlatform,
  hasUpdate,
  membersOnly,
  productFacts,
  productTabs,
  sectionShelves,
  shownProducts,
  sortedFiles,
  startedText,
  withStoredVersion,
} from "../../../src/views/store/productRules";

const product = (id: number, fields: Record<string, unknown> = {}): Product =>
  buildProduct({ id, sectionId: 1, name: `Tool ${id}`, version: "1.0.0", platforms: ["windows", "mac", "linux"], access: "free", ...fields })!;
const full = (fields: Record<string, unknown> = {}): FullProduct =>
  buildFullProduct({ id: 7, sectionId: 1, name: "Tape Saturator", version: "2.0.1", platforms: ["windows", "mac"], access: "premium", files: [], ...fields })!;
const file = (id: number, platform: string, kind = "link"): ProductFile => ({ id, platform: platform as ProductFile["platform"], label: `File ${id}`, kind: kind as ProductFile["kind"], fileName: `f${id}`, size: 0 });
const section = (count: number): StoreSection => {
  const products = Array.from({ length: count }, (_, i) => product(i + 1));
  return { id: 1, name: "Plug-ins", icon: "plug", description: "", featured: products.slice(0, 1), newReleases: products.slice(0, 3), popular: products.slice(1, 2), products };
};

describe("the section's shelves", () => {
  test.each([
    ["five products, no filter", 5, "all", "", ["Featured", "New releases", "Most popular"]],
    ["four products", 4, "all", "", []],
    ["no products", 0, "all", "", []],
    ["a platform chosen", 9, "mac", "", []],
    ["a query typed", 9, "all", "tool", []],
    ["a blank query", 9, "all", "   ", ["Featured", "New releases", "Most popular"]],
  ] as const)("%s", (_, count, platform, query, titles) => {
    expect(sectionShelves(section(count), platform, query).map((s) => s.title)).toEqual(titles);
  });

  test("a shelf the server left empty is left out", () => {
    expect(sectionShelves({ ...section(6), featured: [] }, "all", "").map((s) => s.key)).toEqual(["new", "popular"]);
  });
});

test.each([
  ["all", "", [1, 2, 3, 4]],
  ["windows", "", [1, 2, 4]],
  ["linux", "", [1, 3]],
  ["all", "tape", [2]],
  ["all", "WARM vst3", [2]],
  ["all", "reverb", [4]],
  ["mac", "reverb", []],
] as const)("products for %s and %j", (platform, query, ids) => {
  const products = [
    product(1, { name: "Tuner", platforms: ["windows", "mac", "linux"], tags: ["tuner"] }),
    product(2, { name: "Tape Saturator", shortDescription: "Warm tape colour", platforms: ["windows", "mac"], formats: ["VST3", "AU"] }),
    product(3, { name: "Gate", platforms: ["linux"] }),
    product(4, { name: "Room", category: "Reverb", platforms: ["windows"] }),
  ];
  expect(shownProducts(products, platform, query).map((p) => p.id)).toEqual(ids);
});

test.each([
  ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "linux"],
  ["Win32 Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "windows"],
  ["MacIntel Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", "mac"],
  ["Darwin", "mac"],
  ["Linux", "linux"],
  ["", null],
])("the platform of %j", (text, platform) => {
  expect(currentPlatform(text)).toBe(platform);
});

test.each([
  ["linux first, then any, then the rest in order", "linux", [file(1, "windows"), file(2, "any"), file(3, "mac"), file(4, "linux"), file(5, "linux")], [4, 5, 2, 1, 3]],
  ["mac", "mac", [file(1, "windows"), file(2, "mac"), file(3, "any")], [2, 3, 1]],
  ["no file for this system", "linux", [file(1, "mac"), file(2, "windows")], [1, 2]],
  ["an unknown system", null, [file(1, "mac"), file(2, "any"), file(3, "windows")], [2, 1, 3]],
] as const)("files: %s", (_, platform, files, ids) => {
  expect(sortedFiles(files, platform).map((f) => f.id)).toEqual(ids);
});

test.each([
  ["every text", { description: "A", installGuide: "B", quickGuide: "C", changelog: "D", requirements: "E" }, ["About", "Installation", "Quick start", "Changelog", "Requirements"]],
  ["only those with text", { description: "A", installGuide: "  \n ", changelog: "D" }, ["About", "Changelog"]],
  ["none", {}, []],
])("tabs: %s", (_, texts, labels) => {
  expect(productTabs(full(texts)).map((t) => t.label)).toEqual(labels);
});

test.each([
  ["never downloaded", {}, false],
  ["the current version", { "7": "2.0.1" }, false],
  ["an older version", { "7": "2.0.0" }, true],
  ["another product's version", { "8": "1.0" }, false],
])("update available: %s", (_, stored, update) => {
  expect(hasUpdate(full(), stored)).toBe(update);
});

test("the stored version replaces the earlier one and is cut to 40 characters", () => {
  expect(withStoredVersion({ "7": "2.0.0", "8": "1.0" }, 7, "2.0.1")).toEqual({ "7": "2.0.1", "8": "1.0" });
  expect(withStoredVersion({}, 9, "v".repeat(50))).toEqual({ "9": "v".repeat(40) });
});

test.each([
  ["magnet", "Opening in your torrent app…"],
  ["link", "The download started in your browser"],
  ["upload", "The download started in your browser"],
])("the text after opening a %s file", (kind, text) => {
  expect(startedText(file(1, "any", kind))).toBe(text);
});

test.each([
  ["premium without a plan", "premium", false, true],
  ["premium with a plan", "premium", true, false],
  ["free without a plan", "free", false, false],
] as const)("members only: %s", (_, access, plan, only) => {
  expect(membersOnly(full({ access }), plan)).toBe(only);
});

test("facts leave out what the server left empty", () => {
  expect(productFacts(full({ formats: ["VST3", "AU"], category: "Effect", downloadCount: 4, versionUpdatedAt: Date.UTC(2026, 11, 6) }))).toEqual([
    ["Version", "2.0.1"],
    ["Systems", "Windows, Mac"],
    ["Formats", "VST3, AU"],
    ["Category", "Effect"],
    ["Access", "Members"],
    ["Downloads", "4"],
    ["Updated", "6 Dec 2026"],
  ]);
  expect(productFacts(full({ platforms: [], access: "free" }))).toEqual([["Version", "2.0.1"], ["Access", "Free"]]);
});
