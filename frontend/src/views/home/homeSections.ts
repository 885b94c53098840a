// How the home page draws a section, and the titles of the fixed sections' own pages.
import type { HomeSection, View } from "../../types";

export type HomeSectionId = Extract<View, { kind: "section" }>["id"];
export const homeSectionIds: readonly HomeSectionId[] = ["featured", "new", "popular", "western", "indian"];

export const sectionTitles: Record<HomeSectionId, { title: string; subtitle: string }> = {
  featured: { title: "Featured", subtitle: "Hand-picked packs" },
  new: { title: "New releases", subtitle: "The latest packs" },
  popular: { title: "Most popular", subtitle: "What everyone is using" },
  western: { title: "Western packs", subtitle: "Trap, hip hop, pop, EDM and more" },
  indian: { title: "Indian packs", subtitle: "Bollywood, Punjabi, classical and more" },
};

export type SectionLook = "banner" | "large" | "ranking" | "tiles" | "cards";

export function sectionLook(section: HomeSection): SectionLook {
  if (section.kind === "banner") return "banner";
  switch (section.id) {
    case "featured":
      return "large";
    case "popular":
      return "ranking";
    case "western":
    case "indian":
      return "tiles";
    default:
      return "cards";
  }
}

export function isHomeSectionId(id: string): id is HomeSectionId {
  return (homeSectionIds as readonly string[]).includes(id);
}

// What a banner opens: its linked pack, failing that its link, else nothing.
export function bannerTarget(section: HomeSection): { pack: number } | { url: string } | null {
  if (section.linkPack !== null && section.linkPack > 0) return { pack: section.linkPack };
  if (section.linkUrl) return { url: section.linkUrl };
  return null;
}
