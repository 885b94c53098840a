// The product pages' rules: which products a section shows and how, a product's files, tabs and
// facts, and what its downloads say and keep.
import type { FullProduct, Product, ProductFile, ProductPlatform, StoreSection } from "../../types";

export type PlatformFilter = "all" | ProductPlatform;

export const platformChoices: { value: PlatformFilter; label: string }[] = [
  { value: "all", label: "All" },
  { value: "windows", label: "Windows" },
  { value: "mac", label: "Mac" },
  { value: "linux", label: "Linux" },
];

const platformNames: Record<ProductPlatform, string> = { windows: "Windows", mac: "Mac", linux: "Linux" };

// The system the page runs on, from the web view's own description of it.
export function currentPlatform(system: string): ProductPlatform | null {
  const text = system.toLowerCase();
  if (/mac|darwin|os x/.test(text)) return "mac";
  if (/\bwin/.test(text)) return "windows";
  if (text.includes("linux") || text.includes("x11")) return "linux";
  return null;
}

// Every word of the query in the product's name, description, category, tags or formats.
export function shownProducts(products: readonly Product[], platform: PlatformFilter, query: string): Product[] {
  const words = query.toLowerCase().split(/\s+/).filter((w) => w !== "");
  return products.filter((product) => {
    if (platform !== "all" && !product.platforms.includes(platform)) return false;
    const text = [product.name, product.shortDescription, product.category, ...product.tags, ...product.formats].join(" ").toLowerCase();
    return words.every((word) => text.includes(word));
  });
}

export interface Shelf {
  key: "featured" | "new" | "popular";
  title: string;
  products: Product[];
}

// The section's shelves come only without filters and with more than four products.
export function sectionShelves(section: StoreSection, platform: PlatformFilter, query: string): Shelf[] {
  if (platform !== "all" || query.trim() !== "" || section.products.length <= 4) return [];
  const shelves: Shelf[] = [
    { key: "featured", title: "Featured", products: section.featured },
    { key: "new", title: "New releases", products: section.newReleases },
    { key: "popular", title: "Most popular", products: section.popular },
  ];
  return shelves.filter((shelf) => shelf.products.length > 0);
}

// The current platform's files first, then those for any system, then the rest, each in the server's order.
export function sortedFiles(files: readonly ProductFile[], platform: ProductPlatform | null): ProductFile[] {
  const rank = (file: ProductFile) => (file.platform === platform ? 0 : file.platform === "any" ? 1 : 2);
  return [...files].sort((a, b) => rank(a) - rank(b));
}

export type ProductTabKey = "about" | "installation" | "quickstart" | "changelog" | "requirements";

export interface ProductTab {
  key: ProductTabKey;
  label: string;
  text: string;
}

export function productTabs(product: FullProduct): ProductTab[] {
  const tabs: ProductTab[] = [
    { key: "about", label: "About", text: product.description },
    { key: "installation", label: "Installation", text: product.installGuide },
    { key: "quickstart", label: "Quick start", text: product.quickGuide },
    { key: "changelog", label: "Changelog", text: product.changelog },
    { key: "requirements", label: "Requirements", text: product.requirements },
  ];
  return tabs.filter((tab) => tab.text.trim() !== "");
}

// A product downloaded before whose version has changed since.
export function hasUpdate(product: Product, stored: Readonly<Record<string, string>>): boolean {
  const version = stored[String(product.id)];
  return version !== undefined && version !== product.version;
}

export function withStoredVersion(stored: Readonly<Record<string, string>>, productId: number, version: string): Record<string, string> {
  return { ...stored, [String(productId)]: version.slice(0, 40) };
}

export const updateText = "Update available";
export const membersText = "For members — upgrade to download.";
export const notOpenedText = "Could not open the download. Please try again.";

export function startedText(file: ProductFile): string {
  return file.kind === "magnet" ? "Opening in your torrent app…" : "The download started in your browser";
}

export function membersOnly(product: Product, planActive: boolean): boolean {
  return product.access !== "free" && !planActive;
}

export function platformList(platforms: readonly ProductPlatform[]): string {
  return platforms.map((p) => platformNames[p]).join(", ");
}

export function fileSize(bytes: number): string {
  if (!(bytes > 0)) return "";
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(0)} KB`;
  if (bytes < 1024 * 1024 * 1024) return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
  return `${(bytes / 1024 / 1024 / 1024).toFixed(2)} GB`;
}

export function fileSystem(file: ProductFile): string {
  return file.platform === "any" ? "Any system" : platformNames[file.platform];
}

const dateFormat = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "short", year: "numeric", timeZone: "UTC" });

// The facts beside a product's name; those the server left empty are left out.
export function productFacts(product: FullProduct): [string, string][] {
  const facts: [string, string][] = [
    ["Version", product.version],
    ["Systems", platformList(product.platforms)],
    ["Formats", product.formats.join(", ")],
    ["Category", product.category],
    ["Access", product.access === "free" ? "Free" : "Members"],
    ["Downloads", product.downloadCount > 0 ? String(product.downloadCount) : ""],
    ["Updated", product.versionUpdatedAt !== null ? dateFormat.format(new Date(product.versionUpdatedAt)) : ""],
  ];
  return facts.filter(([, value]) => value !== "");
}
