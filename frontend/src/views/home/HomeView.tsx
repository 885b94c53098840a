import { useEffect, useRef, useState } from "react";
import { repairFilters } from "../../stored/windowPlace";
import type { HomeSection } from "../../types";
import PackCard from "../packs/PackCard";
import { useServices } from "../ViewContext";
import { loadHome } from "./homeLoad";
import { bannerTarget, isHomeSectionId, sectionLook } from "./homeSections";

export const noPublishedText = "No packs have been published yet.";

function SectionBlock({ section }: { section: HomeSection }) {
  const services = useServices();
  const look = sectionLook(section);
  if (look === "banner") {
    const target = bannerTarget(section);
    const open = () => {
      if (target === null) return;
      if ("pack" in target)
        services.store.dispatch({ type: "open", entry: { view: { kind: "pack", packId: target.pack }, filters: repairFilters(undefined) } });
      else services.openUrl(target.url);
    };
    return (
      <button type="button" className="home-banner" data-section={section.id} onClick={open} disabled={target === null}
        style={section.image ? { backgroundImage: `linear-gradient(90deg, var(--hero-shade-strong) 30%, var(--hero-shade-weak)), url("${section.image}")` } : undefined}>
        <span className="banner-title">{section.title}</span>
        {section.subtitle !== "" && <span className="banner-sub">{section.subtitle}</span>}
      </button>
    );
  }
  const viewAll = isHomeSectionId(section.id) && section.hasMore !== false ? section.id : null;
  return (
    <section className={`home-section ${look}`} data-section={section.id}>
      <header className="section-head">
        <div>
          <h2>{section.title}</h2>
          {section.subtitle !== "" && <p className="section-sub">{section.subtitle}</p>}
        </div>
        {look === "large" && <span className="section-tag">Listen now</span>}
        {viewAll !== null && (
          <button type="button" className="link-button" onClick={() => services.store.dispatch({ type: "open", entry: { view: { kind: "section", id: viewAll }, filters: repairFilters(undefined) } })}>
            View all
          </button>
        )}
      </header>
      <div className={`section-body ${look}`}>
        {section.packs.map((pack, i) => (
          <PackCard key={pack.id} pack={pack} rank={look === "ranking" ? i + 1 : undefined}
            look={look === "large" ? "large" : look === "tiles" ? "tile" : look === "ranking" ? "row" : "square"} />
        ))}
      </div>
    </section>
  );
}

export default function HomeView() {
  const services = useServices();
  const [sections, setSections] = useState<HomeSection[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const shown = useRef(false);
  useEffect(() => {
    let current = true;
    setFailure(null);
    void loadHome(services, {
      shown: () => shown.current,
      show: (list) => {
        shown.current = true;
        setSections(list);
      },
      failed: (message) => {
        if (shown.current) services.store.showError(message);
        else setFailure(message);
      },
      current: () => current,
    });
    return () => {
      current = false;
    };
  }, [services, attempt]);
  if (failure !== null && sections === null)
    return (
      <div className="load-error">
        <p>{failure}</p>
        <button type="button" className="secondary small" onClick={() => setAttempt((n) => n + 1)}>
          Try again
        </button>
      </div>
    );
  if (sections === null) return <div className="home loading" aria-busy="true"><div className="ghost-row" /><div className="ghost-row" /></div>;
  if (sections.length === 0) return <p className="empty">{noPublishedText}</p>;
  return (
    <div className="home">
      {sections.map((section) => (
        <SectionBlock key={section.id} section={section} />
      ))}
    </div>
  );
}
