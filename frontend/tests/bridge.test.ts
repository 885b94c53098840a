import { describe, expect, test } from "vitest";
import { isInsideProgram } from "../src/native/bridge";

describe("isInsideProgram", () => {
  test.each([
    [["play", "getAccount"], true],
    [["play"], false],
    [[], false],
    ["getAccount", false],
    [undefined, false],
  ])("functions %j -> %s", (list, expected) => {
    (window.__JUCE__.initialisationData as { __juce__functions: unknown }).__juce__functions = list;
    expect(isInsideProgram()).toBe(expected);
  });
});
