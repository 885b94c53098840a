import { describe, expect, test } from "vitest";
import {
  buildAccountRecord,
  buildDownloadLink,
  buildFullProduct,
  buildMidiItem,
  buildNavItem,
  buildPack,
  buildPlanOffer,
  buildProduct,
  buildSound,
  isValidCachedAccount,
  packIsUpdated,
} from "../../src/api/records";

// Answers as the catalogue service sends them.
const serverPack = {
  id: 7, name: "Midnight Trap", description: "Dark drums", genre: "Trap, Hip hop", tags: ["dark", "808"],
  color: "#1a2B3c", featured: true, region: "western", sampleCount: 12, loopCount: 3, oneShotCount: 9,
  categories: ["Drums / Kicks"], hasCover: true, access: "early", earlyUntil: 1_800_000_000_000,
  publishedAt: 1_700_000_000_000, updatedAt: 1_700_100_000_000, totalBytes: 123456, midiCount: 2,
};
const serverSound = {
  id: 42, packId: 7, packName: "Midnight Trap", name: "Kick 01", format: "wav", category: "Drums / Kicks",
  type: "oneshot", bpm: 139.6, key: "F#m", duration: 0.5, sampleRate: 44100, channels: 2, size: 88200,
  peaks: "AAEC", labels: ["kick", "punchy"], folder: "One-shots/Kicks", fileName: "Kick 01.wav",
};
const serverMidi = {
  id: 5, packId: 2, packName: "Velvet", name: "Bassline Am", fileName: "Bassline Am.mid", folder: "Bass",
  size: 300, bpm: 89.5, key: "Am", bars: 2, duration: 5.3, noteCount: 16, lowNote: 33, highNote: 45, shape: "AQID/w==",
};
const serverPlan = { id: 1, name: "Monthly", duration_days: 30, price_inr: 299, price_usd: 4.99, badge: "Popular" };
const serverProduct = {
  id: 3, sectionId: 1, name: "Reverb", shortDescription: "Big rooms", version: "1.2", platforms: ["windows", "mac"],
  formats: ["VST3"], category: "Effects", tags: ["reverb"], access: "free", hasThumb: true, screenshotCount: 2,
  color: "#000000", downloadCount: 10, versionUpdatedAt: 1_700_000_000_000,
};
const serverFullProduct = {
  ...serverProduct, description: "Long text", installGuide: "Copy it", quickGuide: "Turn it", changelog: "1.2: faster",
  requirements: "64-bit", videoUrl: "https://video.invalid/x",
  files: [{ id: 9, platform: "linux", label: "Linux", kind: "link", fileName: "reverb.tar", size: 1000 }],
};
const serverLink = { id: 42, url: "https://objects.localhost/o/1?sig=x", pack: "Midnight Trap", folder: "Kicks", fileName: "Kick 01.wav", size: 88200 };
const serverMe = {
  email: "demo@velmoranth.invalid", name: "Demo", watermark: false,
  plan: { active: true, name: "Member", expiresAt: 1_800_000_000_000 },
  app: { latest: "0.4.0", updateUrl: "https://velmoranth.invalid/download" },
  announcements: [{ id: 1, title: "Sale", message: "Half off", linkUrl: "https://velmoranth.invalid/sale", linkLabel: "Buy", tone: "offer" }],
};

describe("pack", () => {
  test("a full answer is kept as it is", () => {
    expect(buildPack(serverPack)).toEqual(serverPack);
  });

  test.each([
    ["name", 5, ""], ["description", null, ""], ["genre", ["x"], ""],
    ["tags", "dark", []], ["tags", ["a", 1, null, "b"], ["a", "b"]],
    ["color", "#12345", ""], ["color", "red", ""], ["color", "#1234567", ""], ["color", 0x123456, ""],
    ["featured", "true", false], ["featured", 1, false],
    ["region", "eastern", ""], ["region", "indian", "indian"], ["region", null, ""],
    ["sampleCount", "12", 0], ["loopCount", null, 0], ["oneShotCount", true, 0],
    ["categories", {}, []], ["hasCover", "yes", false],
    ["access", "free", "free"], ["access", "early", "early"], ["access", "premium", "premium"], ["access", "gold", "premium"], ["access", 1, "premium"],
    ["earlyUntil", null, 0], ["publishedAt", "2024", null], ["publishedAt", null, null], ["updatedAt", {}, null],
    ["totalBytes", "1", 0], ["midiCount", null, 0],
  ])("%s = %j reads %j", (field, value, expected) => {
    expect(buildPack({ ...serverPack, [field]: value })?.[field as keyof typeof serverPack]).toEqual(expected);
  });

  test("missing fields take the empty values", () => {
    expect(buildPack({ id: 1 })).toEqual({
      id: 1, name: "", description: "", genre: "", tags: [], color: "", featured: false, region: "", sampleCount: 0,
      loopCount: 0, oneShotCount: 0, categories: [], hasCover: false, access: "premium", earlyUntil: 0,
      publishedAt: null, updatedAt: null, totalBytes: 0, midiCount: 0,
    });
  });

  test.each([[null], [[]], ["7"], [{ ...serverPack, id: "7" }], [{ ...serverPack, id: null }], [{ name: "x" }]])(
    "%j is dropped", (raw) => {
      expect(buildPack(raw)).toBeNull();
    });

  const now = 1_700_000_000_000;
  const day = 86_400_000;
  test.each([
    ["updated yesterday, published long ago", now - 100 * day, now - day, true],
    ["updated 30 days ago to the millisecond", now - 100 * day, now - 30 * day, true],
    ["updated one millisecond more than 30 days ago", now - 100 * day, now - 30 * day - 1, false],
    ["never published", null, now - day, true],
    ["updated within the hour after publication", now - day - 3_600_000, now - day, false],
    ["updated one millisecond more than an hour after publication", now - day - 3_600_001, now - day, true],
    ["never updated", now - day, null, false],
    ["updated in the future", null, now + day, false],
  ])("%s: updated %s", (_, publishedAt, updatedAt, expected) => {
    const pack = buildPack({ ...serverPack, publishedAt, updatedAt })!;
    expect(packIsUpdated(pack, now)).toBe(expected);
  });
});

describe("sound", () => {
  const built = {
    id: "42", packId: 7, packName: "Midnight Trap", name: "Kick 01", format: "wav", category: "Drums / Kicks",
    loop: false, bpm: 140, key: "F#m", duration: 0.5, sampleRate: 44100, channels: 2, size: 88200, peaks: "AAEC",
    labels: ["kick", "punchy"], folder: "One-shots/Kicks", fileName: "Kick 01.wav",
  };

  test("a server answer is built", () => {
    expect(buildSound(serverSound)).toEqual(built);
  });

  test.each([
    [42, "42"], ["42", "42"], [999_999_999_999, "999999999999"], ["1", "1"],
  ])("id %j reads %j", (id, expected) => {
    expect(buildSound({ ...serverSound, id })?.id).toBe(expected);
  });

  test.each([[0], ["0"], ["042"], [1_000_000_000_000], ["1000000000000"], [-3], [1.5], ["12a"], [""], [null], [1e21], [true]])(
    "id %j drops the record", (id) => {
      expect(buildSound({ ...serverSound, id })).toBeNull();
    });

  test.each([
    [{ type: "loop" }, "loop", true], [{ type: "oneshot" }, "loop", false], [{ type: undefined, loop: true }, "loop", true],
    [{ type: "Loop" }, "loop", false], [{ type: undefined, loop: "true" }, "loop", false],
    [{ bpm: 0 }, "bpm", null], [{ bpm: -90 }, "bpm", null], [{ bpm: 0.4 }, "bpm", null], [{ bpm: 0.5 }, "bpm", 1],
    [{ bpm: "140" }, "bpm", null], [{ bpm: null }, "bpm", null], [{ bpm: 89.5 }, "bpm", 90],
    [{ key: "" }, "key", null], [{ key: 5 }, "key", null], [{ key: null }, "key", null],
    [{ category: ["Drums", "Kicks"] }, "category", "Drums / Kicks"], [{ category: 3 }, "category", ""],
    [{ labels: "kick", tags: ["a", "b"] }, "labels", ["a", "b"]], [{ labels: undefined, tags: ["a"] }, "labels", ["a"]],
    [{ labels: [], tags: ["a"] }, "labels", []], [{ labels: ["a", 2, "b"] }, "labels", ["a", "b"]],
    [{ labels: Array.from({ length: 15 }, (_, i) => `l${i}`) }, "labels", Array.from({ length: 12 }, (_, i) => `l${i}`)],
    [{ labels: null, tags: null }, "labels", []],
    [{ folder: "f".repeat(301) }, "folder", "f".repeat(300)], [{ folder: 7 }, "folder", ""],
    [{ fileName: "n".repeat(256) }, "fileName", "n".repeat(255)],
    [{ fileName: "n".repeat(254) + "😀😀" }, "fileName", "n".repeat(254) + "😀"],
    [{ duration: "1" }, "duration", 0], [{ sampleRate: null }, "sampleRate", 0], [{ channels: [] }, "channels", 0],
    [{ size: "88200" }, "size", 0], [{ packId: "7" }, "packId", 0], [{ packName: 1 }, "packName", ""],
    [{ peaks: [1, 2] }, "peaks", ""], [{ format: null }, "format", ""], [{ name: undefined }, "name", ""],
  ])("%j reads %s = %j", (change, field, expected) => {
    expect(buildSound({ ...serverSound, ...change })?.[field as keyof typeof built]).toEqual(expected);
  });

  test("missing fields take the empty values", () => {
    expect(buildSound({ id: 1 })).toEqual({
      id: "1", packId: 0, packName: "", name: "", format: "", category: "", loop: false, bpm: null, key: null,
      duration: 0, sampleRate: 0, channels: 0, size: 0, peaks: "", labels: [], folder: "", fileName: "",
    });
  });
});

describe("MIDI item", () => {
  test("a server answer is built", () => {
    expect(buildMidiItem(serverMidi)).toEqual({ ...serverMidi, id: "m5", bpm: 90 });
  });

  test.each([[5, "m5"], ["m5", "m5"], [123456789012, "m123456789012"]])("id %j reads %j", (id, expected) => {
    expect(buildMidiItem({ ...serverMidi, id })?.id).toBe(expected);
  });

  test.each([[0], [-1], [1.5], ["5"], ["m0"], ["m05"], ["mm5"], [null], [2 ** 53], ["m9007199254740993"]])(
    "id %j drops the record", (id) => {
      expect(buildMidiItem({ ...serverMidi, id })).toBeNull();
    });

  test.each([
    ["shape", "AQID/w==", "AQID/w=="], ["shape", "", ""], ["shape", "<svg>", ""], ["shape", "AQ==ID", ""], ["shape", 5, ""],
    ["bpm", null, null], ["bpm", 0, null], ["bpm", 120.4, 120], ["key", "", null], ["key", "Am", "Am"],
    ["fileName", "x".repeat(300), "x".repeat(255)], ["folder", "y".repeat(400), "y".repeat(300)],
    ["bars", "2", 0], ["noteCount", null, 0], ["lowNote", "33", 0], ["highNote", undefined, 0], ["size", {}, 0],
    ["duration", "5", 0], ["packId", null, 0], ["packName", 3, ""], ["name", [], ""],
  ])("%s = %j reads %j", (field, value, expected) => {
    expect(buildMidiItem({ ...serverMidi, [field]: value })?.[field as keyof typeof serverMidi]).toEqual(expected);
  });
});

describe("plan offer", () => {
  test("the server's names are read", () => {
    expect(buildPlanOffer(serverPlan)).toEqual({ id: 1, name: "Monthly", durationDays: 30, priceInr: 299, priceUsd: 4.99, badge: "Popular" });
  });

  test.each([
    [{ duration_days: "30" }, { durationDays: 0 }], [{ price_inr: null }, { priceInr: 0 }], [{ price_usd: "4.99" }, { priceUsd: 0 }],
    [{ name: 3, badge: null }, { name: "", badge: "" }],
  ])("%j reads %j", (change, expected) => {
    expect(buildPlanOffer({ ...serverPlan, ...change })).toMatchObject(expected);
  });

  test.each([[{ ...serverPlan, id: "1" }], [{ name: "x" }], [null], [[serverPlan]]])("%j is dropped", (raw) => {
    expect(buildPlanOffer(raw)).toBeNull();
  });
});

describe("navigation item", () => {
  test.each([
    [{ key: "store", label: "Plugins", icon: "plug", sectionId: 2 }, { key: "store", label: "Plugins", icon: "plug", sectionId: 2 }],
    [{ key: "k", label: "L".repeat(41), icon: 1, sectionId: "2" }, { key: "k", label: "L".repeat(40), icon: "", sectionId: 0 }],
    [{ key: "k", label: "" }, { key: "k", label: "", icon: "", sectionId: 0 }],
    [{ key: 1, label: "L" }, null], [{ key: "k" }, null], [{ label: "L" }, null], ["k", null], [null, null],
  ])("%j reads %j", (raw, expected) => {
    expect(buildNavItem(raw)).toEqual(expected);
  });
});

describe("product", () => {
  test("a server answer is kept", () => {
    expect(buildProduct(serverProduct)).toEqual(serverProduct);
    expect(buildFullProduct(serverFullProduct)).toEqual(serverFullProduct);
  });

  test("the short product leaves out the full product's fields", () => {
    expect(buildProduct(serverFullProduct)).toEqual(serverProduct);
  });

  test.each([
    ["platforms", ["windows", "Windows", "bsd", 3, "linux", "mac"], ["windows", "linux", "mac"]],
    ["platforms", "windows", []], ["formats", [1, "AU"], ["AU"]], ["tags", null, []],
    ["access", "premium", "premium"], ["access", "early", "premium"], ["access", null, "premium"],
    ["hasThumb", 1, false], ["screenshotCount", "2", 0], ["downloadCount", null, 0],
    ["versionUpdatedAt", null, null], ["versionUpdatedAt", "x", null], ["color", 5, ""], ["color", "red", "red"],
    ["name", null, ""], ["shortDescription", 1, ""], ["version", 1.2, ""], ["category", [], ""], ["sectionId", "1", 0],
  ])("%s = %j reads %j", (field, value, expected) => {
    expect(buildProduct({ ...serverProduct, [field]: value })?.[field as keyof typeof serverProduct]).toEqual(expected);
  });

  test.each([
    [{ id: 9, platform: "mac", label: "Mac", kind: "magnet", fileName: "a", size: 1 }, { id: 9, platform: "mac", label: "Mac", kind: "magnet", fileName: "a", size: 1 }],
    [{ id: "9", platform: "ios", kind: "torrent", label: 1, fileName: null, size: "1" }, { id: 0, platform: "any", label: "", kind: "upload", fileName: "", size: 0 }],
    [{}, { id: 0, platform: "any", label: "", kind: "upload", fileName: "", size: 0 }],
  ])("file %j reads %j", (file, expected) => {
    expect(buildFullProduct({ ...serverFullProduct, files: [file] })?.files).toEqual([expected]);
  });

  test("files that are not objects are left out, and a list that is not a list is empty", () => {
    expect(buildFullProduct({ ...serverFullProduct, files: [null, "x", 3, serverFullProduct.files[0]] })?.files).toEqual(serverFullProduct.files);
    expect(buildFullProduct({ ...serverFullProduct, files: "x" })?.files).toEqual([]);
  });

  test.each([["description"], ["installGuide"], ["quickGuide"], ["changelog"], ["requirements"], ["videoUrl"]])(
    "%s of the wrong type reads empty", (field) => {
      expect(buildFullProduct({ ...serverFullProduct, [field]: 5 })?.[field as keyof typeof serverFullProduct]).toBe("");
    });

  test.each([[{ ...serverProduct, id: "3" }], [null], [[]], [{}]])("%j is dropped", (raw) => {
    expect(buildProduct(raw)).toBeNull();
    expect(buildFullProduct(raw)).toBeNull();
  });
});

describe("download link", () => {
  test.each([
    [serverLink, { ...serverLink, id: "42" }],
    [{ ...serverLink, id: "42" }, { ...serverLink, id: "42" }],
    [{ id: 1, url: "https://x.invalid/" }, { id: "1", url: "https://x.invalid/", pack: "", folder: "", fileName: "", size: 0 }],
    [{ ...serverLink, pack: 1, folder: null, fileName: [], size: "1" }, { ...serverLink, id: "42", pack: "", folder: "", fileName: "", size: 0 }],
    [{ ...serverLink, url: "http://objects.localhost/o/1" }, null],
    [{ ...serverLink, url: "HTTPS://objects.localhost/o/1" }, null],
    [{ ...serverLink, url: "file:///etc/passwd" }, null],
    [{ ...serverLink, url: null }, null],
    [{ ...serverLink, id: 0 }, null], [{ ...serverLink, id: "07" }, null], [{ ...serverLink, id: null }, null],
    [null, null],
  ])("%j reads %j", (raw, expected) => {
    expect(buildDownloadLink(raw)).toEqual(expected);
  });
});

describe("account record", () => {
  test("a server answer is kept", () => {
    expect(buildAccountRecord(serverMe)).toEqual(serverMe);
  });

  test.each([
    [{ watermark: undefined }, "watermark", true], [{ watermark: "false" }, "watermark", true], [{ watermark: 0 }, "watermark", true],
    [{ watermark: true }, "watermark", true], [{ email: 5 }, "email", ""], [{ name: null }, "name", ""],
    [{ plan: { active: "true", name: 1, expiresAt: "1" } }, "plan", { active: false, name: null, expiresAt: null }],
    [{ plan: { active: true, name: "", expiresAt: 5 } }, "plan", { active: true, name: "", expiresAt: 5 }],
    [{ plan: null }, "plan", { active: false, name: null, expiresAt: null }],
    [{ app: { latest: 4, updateUrl: "http://velmoranth.invalid/download" } }, "app", { latest: "", updateUrl: "" }],
    [{ app: "x" }, "app", { latest: "", updateUrl: "" }],
    [{ announcements: "x" }, "announcements", []],
    [{ announcements: [null, 3, { id: "1", title: 2, message: null, linkUrl: "javascript:alert(1)", linkLabel: [], tone: "danger" }] },
      "announcements", [{ id: 0, title: "", message: "", linkUrl: "", linkLabel: "", tone: "info" }]],
    [{ announcements: [{ tone: "warning", linkUrl: "https://a.invalid" }] }, "announcements",
      [{ id: 0, title: "", message: "", linkUrl: "https://a.invalid", linkLabel: "", tone: "warning" }]],
  ])("%j reads %s = %j", (change, field, expected) => {
    expect(buildAccountRecord({ ...serverMe, ...change })?.[field as keyof typeof serverMe]).toEqual(expected);
  });

  test.each([[null], [[]], ["me"], [3]])("%j is no account", (raw) => {
    expect(buildAccountRecord(raw)).toBeNull();
  });

  test.each([
    [serverMe, true],
    [buildAccountRecord({})!, true],
    [{ ...serverMe, email: null }, false], [{ ...serverMe, name: 1 }, false],
    [{ ...serverMe, watermark: "true" }, false], [{ ...serverMe, watermark: undefined }, false],
    [{ ...serverMe, plan: null }, false], [{ ...serverMe, plan: [] }, false],
    [{ ...serverMe, app: "0.4.0" }, false], [{ ...serverMe, announcements: {} }, false],
    [null, false], ["null", false], [[], false],
  ])("cached %j is valid: %s", (raw, expected) => {
    expect(isValidCachedAccount(raw)).toBe(expected);
  });
});

// Stored records are repaired with the same builders, so building a built record changes nothing.
describe("building a built record again changes nothing", () => {
  const oddSound = { ...serverSound, type: "loop", labels: undefined, tags: Array(14).fill("t"), folder: "f".repeat(500), category: ["A", "B"], key: "" };
  test.each([
    ["pack", buildPack, serverPack], ["pack with wrong types", buildPack, { id: 1, color: "red", region: 3, access: "x", tags: [1] }],
    ["sound", buildSound, serverSound], ["sound with odd fields", buildSound, oddSound],
    ["MIDI item", buildMidiItem, serverMidi], ["MIDI item with odd fields", buildMidiItem, { id: 3, shape: "!", bpm: -1 }],
    ["plan offer", buildPlanOffer, serverPlan], ["navigation item", buildNavItem, { key: "k", label: "x".repeat(50) }],
    ["product", buildProduct, serverProduct], ["full product", buildFullProduct, { ...serverFullProduct, files: [{ platform: "x" }] }],
    ["download link", buildDownloadLink, serverLink], ["account", buildAccountRecord, serverMe],
    ["account with wrong types", buildAccountRecord, { watermark: 1, plan: 2, announcements: [{ tone: 1 }] }],
  ] as [string, (raw: unknown) => unknown, unknown][])("%s", (_, build, raw) => {
    const once = build(raw);
    expect(once).not.toBeNull();
    expect(build(once)).toEqual(once);
    expect(build(JSON.parse(JSON.stringify(once)))).toEqual(once);
  });
});
