import { base64ToBytes } from "./base64";

describe("base64ToBytes", () => {
  const bytes = (...b: number[]) => new Uint8Array(b);
  it.each<[string, Uint8Array]>([
    ["QUJD", bytes(65, 66, 67)],
    ["QUI=", bytes(65, 66)],
    ["QUI", bytes(65, 66)],
    ["QQ", bytes(65)],
    ["", bytes()],
    [" QU\tJD\r\n", bytes(65, 66, 67)],
    ["+/8=", bytes(251, 255)],
    ["data:image/png;base64,iVBORw0KGgo=", bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)],
    [",QUJD", bytes(65, 66, 67)],
  ])("decodes %j", (text, expected) => {
    expect(base64ToBytes(text)).toStrictEqual(expected);
  });

  it.each([
    "Q", // one character over
    "QUJDR",
    "QU=JD", // padding inside
    "a-b_", // URL-safe alphabet
    "QU\vJD", // not ASCII white space
    "QUJ€",
    "data:a;base64,QUJD,QUJD", // everything after the first comma is the payload: a second comma is no Base64
  ])("refuses %j", (text) => {
    expect(() => base64ToBytes(text)).toThrow();
  });
});
