import { describe, expect, test } from "vitest";
import { buildHomeSections } from "../../src/api/home";
import { buildPack } from "../../src/api/records";

const base = "https://127.0.0.1:8443";
const pack = { id: 1, name: "Midnight Trap", access: "free" };
const builtPack = buildPack(pack)!;
const packsSection = { id: "featured", kind: "packs", title: "Featured", subtitle: "Hand-picked packs", packs: [pack], hasMore: true };
const banner = {
  id: "banner-3", kind: "banner", title: "New pack", subtitle: "Out now", packs: [], image: "/v1/home/banners/3/image",
  linkUrl: "https://velmoranth.invalid/news", linkPack: 1,
};

describe("home sections", () => {
  test("the service's answer is built", () => {
    expect(buildHomeSections({ sections: [banner, packsSection] }, base)).toEqual([
      { id: "banner-3", kind: "banner", title: "New pack", subtitle: "Out now", packs: [], image: `${base}/v1/home/banners/3/image`,
        linkUrl: "https://velmoranth.invalid/news", linkPack: 1 },
      { id: "featured", kind: "packs", title: "Featured", subtitle: "Hand-picked packs", packs: [builtPack], hasMore: true, linkPack: null },
    ]);
  });

  test.each([
    ["featured", true], ["new", true], ["popular", true], ["western", true], ["indian", true],
    ["custom-1", true], ["custom-12345", true], ["banner-7", true],
    ["Featured", false], ["recent", false], ["custom-", false], ["custom-x", false], ["custom-1a", false],
    ["banner--1", false], ["banners-1", false], [" new", false], ["custom-١", false], [7, false], [null, false],
  ])("id %j is kept: %s", (id, kept) => {
    expect(buildHomeSections({ sections: [{ ...packsSection, id }] }, base).length).toBe(kept ? 1 : 0);
  });

  test.each([
    ["a packs section without packs", { ...packsSection, packs: [] }, false],
    ["a packs section whose packs are all invalid", { ...packsSection, packs: [{ id: "1" }, null] }, false],
    ["a packs section without a packs list", { ...packsSection, packs: "x" }, false],
    ["a section of an unknown kind with a pack", { ...packsSection, kind: "carousel" }, true],
    ["a section of an unknown kind without packs", { ...packsSection, kind: "carousel", packs: [] }, false],
    ["a banner without packs", banner, true],
    ["a banner without a packs list", { ...banner, packs: undefined }, true],
  ])("%s is kept: %s", (_, section, kept) => {
    expect(buildHomeSections({ sections: [section] }, base).length).toBe(kept ? 1 : 0);
  });

  test.each([
    ["image", "/v1/home/banners/3/image", `${base}/v1/home/banners/3/image`],
    ["image", "/v1/home/banners/x/image", undefined],
    ["image", "/v1/home/banners/3/image?x=1", undefined],
    ["image", "https://evil.invalid/v1/home/banners/3/image", undefined],
    ["image", "//evil.invalid/v1/home/banners/3/image", undefined],
    ["image", "/v1/home/banners/3/../../../x/image", undefined],
    ["image", 3, undefined],
    ["linkUrl", "http://velmoranth.invalid", undefined],
    ["linkUrl", "javascript:alert(1)", undefined],
    ["linkUrl", "https://velmoranth.invalid/a", "https://velmoranth.invalid/a"],
    ["linkPack", "1", null], ["linkPack", null, null], ["linkPack", 4, 4],
    ["title", 1, ""], ["subtitle", null, ""],
  ])("%s = %j reads %j", (field, value, expected) => {
    const [built] = buildHomeSections({ sections: [{ ...banner, [field]: value }] }, base);
    expect(built?.[field as keyof typeof banner]).toEqual(expected);
  });

  test.each([
    ["featured", true, true], ["indian", "yes", false], ["custom-2", true, undefined], ["banner-2", true, undefined],
  ])("hasMore of %s sent as %j reads %j", (id, hasMore, expected) => {
    const [built] = buildHomeSections({ sections: [{ ...packsSection, id, hasMore }] }, base);
    expect(built?.hasMore).toBe(expected);
    expect("hasMore" in built!).toBe(expected !== undefined);
  });

  test("a banner's kind comes only from the server's word", () => {
    const [built] = buildHomeSections({ sections: [{ ...packsSection, id: "banner-1", kind: undefined }] }, base);
    expect(built?.kind).toBe("packs");
  });

  test.each([[null], [{}], [{ sections: "x" }], ["x"], [[null, 1, "featured"]]])("%j has no sections", (raw) => {
    expect(buildHomeSections(raw, base)).toEqual([]);
  });

  test("built sections, as cached, build to themselves", () => {
    const once = buildHomeSections({ sections: [banner, packsSection] }, base);
    expect(buildHomeSections(JSON.parse(JSON.stringify(once)), base)).toEqual(once);
  });
});
