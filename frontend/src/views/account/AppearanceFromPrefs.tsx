import { useLayoutEffect } from "react";
import { useUserData } from "../ViewContext";
import { appearanceOf, applyAppearance, defaultAppearance } from "./appearance";

// Applies the account's theme and interface size while the signed-in view is shown; the screens
// outside it (sign-in, offline) keep the default look.
export default function AppearanceFromPrefs() {
  const { theme, zoom } = appearanceOf(useUserData().prefs);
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
