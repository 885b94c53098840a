// The page's modules run in Node under Vitest: the window is the global object, as in a browser,
// so that JUCE's page-side library can set up its bridge object when it is imported.
(globalThis as { window?: unknown }).window ??= globalThis;
