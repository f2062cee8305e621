// The drawing pad's inks against what is behind them, in both themes: at least 3 : 1 (the contrast of the web's
// accessibility guidelines for graphics).
import { readFileSync } from "node:fs";
import { lightSquares } from "../../components/Checkerboard";
import { inkColours, swatchEdge } from "./SignaturePad";

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const v = parseInt(hex.slice(i, i + 2), 16) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

const styles = readFileSync(new URL("../../styles.css", import.meta.url), "utf8");
const panelDark = /--color-panel-dark:\s*(#[0-9a-f]{6})/i.exec(styles)![1];

test("the contrast of two colours is the guidelines' ratio", () => {
  expect(contrast("#000000", "#ffffff")).toBeCloseTo(21, 5);
  expect(contrast("#777777", "#ffffff")).toBeCloseTo(4.48, 2);
});

test.each(inkColours.flatMap((ink) => lightSquares.map((square) => [ink.title, ink.value, square])))(
  "ink %s (%s) on the pad's square %s stands out by 3 : 1 in both themes",
  (_title, ink, square) => {
    expect(contrast(ink, square)).toBeGreaterThanOrEqual(3);
  },
);

test.each([
  ["the light theme's panel", "#ffffff"],
  ["the dark theme's panel", panelDark],
])("every swatch is set off from %s: its edge stands out from the panel, and its ink from its edge", (_name, panel) => {
  const edgeOnPanel = contrast(swatchEdge, panel);
  const inkOnEdge = inkColours.map((ink) => contrast(ink.value, swatchEdge));
  // In the light theme the edge may melt into the white panel; then the ink itself stands out from it.
  const inkOnPanel = inkColours.map((ink) => contrast(ink.value, panel));
  for (let i = 0; i < inkColours.length; i++) {
    expect(Math.max(edgeOnPanel, inkOnPanel[i])).toBeGreaterThanOrEqual(3);
    expect(inkOnEdge[i]).toBeGreaterThanOrEqual(3);
  }
});
