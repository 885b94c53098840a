import { useLayoutEffect, useState } from "react";
import { useUserData } from "../ViewContext";
import { appearanceOf, applyAppearance, defaultAppearance, fittedZoom } from "./appearance";

// Applies the account's theme and interface size while the signed-in view is shown; the screens
// outside it (sign-in, offline) keep the default look.
export default function AppearanceFromPrefs() {
  const { theme, zoom: chosen } = appearanceOf(useUserData().prefs);
  const [size, setSize] = useState(windowSize);
  useLayoutEffect(() => {
    if (typeof window === "undefined") return;
    const resized = () => setSize(windowSize());
    window.addEventListener("resize", resized);
    return () => window.removeEventListener("resize", resized);
  }, []);
  const zoom = fittedZoom(chosen, size.width, size.height);
  useLayoutEffect(() => {
    if (typeof document === "undefined") return;
    applyAppearance(document.documentElement, { theme, zoom });
  }, [theme, zoom]);
  useLayoutEffect(
    () => () => {
      if (typeof document !== "undefined") applyAppearance(document.documentElement, defaultAppearance);
    },
    []
  );
  return null;
}

// The window's size in its own pixels, which the root's zoom does not change.
function windowSize(): { width: number; height: number } {
  return typeof window === "undefined" ? { width: 0, height: 0 } : { width: window.innerWidth, height: window.innerHeight };
}
