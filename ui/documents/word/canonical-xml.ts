// Test support: a small namespace-aware XML reader and the canonical form two Word packages are compared in.
// The reader is strict about what machine-written XML may hold (matching tags, declared prefixes, known entities,
// nothing outside the root) and many times faster than a DOM on documents of megabytes.

export interface XmlElement {
  /** Namespace URI ("" for none). */
  ns: string;
  local: string;
  /** Attributes by "{namespace}local", namespace declarations left out. */
  attrs: Map<string, string>;
  children: (XmlElement | string)[];
}

const xmlNs = "http://www.w3.org/XML/1998/namespace";
const entities: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function decode(text: string): string {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);|&/g, (whole, name: string | undefined) => {
    if (name === undefined) throw new Error("a bare & in XML text");
    if (name.startsWith("#x")) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith("#")) return String.fromCodePoint(parseInt(name.slice(1), 10));
    const value = entities[name];
    if (value === undefined) throw new Error(`unknown entity ${whole}`);
    return value;
  });
}

const token = /<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<(\/?)([^\s/>]+)((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|([^<]+)|</g;
const attribute = /([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

interface Open {
  element: XmlElement;
  name: string;
  prefixes: Map<string, string>;
}

/** Reads an XML text into elements and strings; throws on anything not well-formed that it meets. */
export function readXml(text: string): XmlElement {
  const stack: Open[] = [];
  let root: XmlElement | undefined;
  for (const m of text.matchAll(token)) {
    const [whole, close, name, attrText, selfClose, chars] = m;
    if (chars !== undefined) {
      if (stack.length > 0) stack[stack.length - 1].element.children.push(decode(chars));
      else if (chars.trim() !== "") throw new Error("text outside the root element");
      continue;
    }
    if (name === undefined) {
      if (whole === "<") throw new Error("a stray < in XML");
      continue;
    }
    if (close) {
      const open = stack.pop();
      if (open?.name !== name) throw new Error(`</${name}> closes ${open ? `<${open.name}>` : "nothing"}`);
      continue;
    }
    const parent = stack[stack.length - 1];
    const prefixes = new Map(parent?.prefixes ?? [["xml", xmlNs]]);
    const raw: [string, string][] = [];
    for (const a of (attrText ?? "").matchAll(attribute)) {
      const value = decode(a[2] ?? a[3]);
      if (a[1] === "xmlns") prefixes.set("", value);
      else if (a[1].startsWith("xmlns:")) prefixes.set(a[1].slice(6), value);
      else raw.push([a[1], value]);
    }
    const resolve = (qname: string, isElement: boolean): [string, string] => {
      const colon = qname.indexOf(":");
      if (colon < 0) return [isElement ? (prefixes.get("") ?? "") : "", qname];
      const ns = prefixes.get(qname.slice(0, colon));
      if (ns === undefined) throw new Error(`undeclared prefix in ${qname}`);
      return [ns, qname.slice(colon + 1)];
    };
    const [ns, local] = resolve(name, true);
    const attrs = new Map<string, string>();
    for (const [qname, value] of raw) {
      const [ans, alocal] = resolve(qname, false);
      const key = `{${ans}}${alocal}`;
      if (attrs.has(key)) throw new Error(`attribute ${qname} twice on <${name}>`);
      attrs.set(key, value);
    }
    const element: XmlElement = { ns, local, attrs, children: [] };
    if (parent) parent.element.children.push(element);
    else if (root) throw new Error("a second root element");
    else root = element;
    if (!selfClose) stack.push({ element, name, prefixes });
  }
  if (!root || stack.length > 0) throw new Error("unclosed or missing root element");
  return root;
}

/** Short names of the namespaces, for readable differences; any other namespace is written out. */
const nsNames: Record<string, string> = {
  "http://schemas.openxmlformats.org/wordprocessingml/2006/main": "w",
  "http://schemas.openxmlformats.org/officeDocument/2006/relationships": "r",
  "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing": "wp",
  "http://schemas.openxmlformats.org/drawingml/2006/main": "a",
  "http://schemas.openxmlformats.org/drawingml/2006/picture": "pic",
  [xmlNs]: "xml",
};

function shortName(key: string): string {
  const close = key.indexOf("}");
  const ns = key.slice(1, close);
  const local = key.slice(close + 1);
  return ns === "" ? local : `${nsNames[ns] ?? `{${ns}}`}:${local}`;
}

/**
 * The canonical lines of an element: its name by namespace (not prefix), its attributes sorted, then its
 * children, one per line and indented. White space between elements is dropped; text inside an element that holds
 * no element is kept exactly. `mapValue` may replace attribute values (relationship ids by what they point at).
 */
export function canonicalLines(root: XmlElement, mapValue: (key: string, value: string) => string = (_k, v) => v): string[] {
  const lines: string[] = [];
  const walk = (el: XmlElement, depth: number) => {
    const attrs = [...el.attrs]
      .map(([key, value]) => `${shortName(key)}=${JSON.stringify(mapValue(key, value))}`)
      .sort()
      .join(" ");
    lines.push(`${"  ".repeat(depth)}${shortName(`{${el.ns}}${el.local}`)} ${attrs}`.trimEnd());
    const hasElements = el.children.some((c) => typeof c !== "string");
    let text = "";
    const flush = () => {
      if (text !== "" && !(hasElements && text.trim() === "")) lines.push(`${"  ".repeat(depth + 1)}#text ${JSON.stringify(text)}`);
      text = "";
    };
    for (const child of el.children) {
      if (typeof child === "string") text += child;
      else {
        flush();
        walk(child, depth + 1);
      }
    }
    flush();
  };
  walk(root, 0);
  return lines;
}
