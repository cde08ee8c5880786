// The shipped font files as @font-face rules: each file under its own family names (read from its
// name table) and its file stem, with the style and weight it declares.
import {readdirSync, readFileSync} from 'node:fs';
import {basename, extname, join} from 'node:path';
import {pathToFileURL} from 'node:url';

const fontExtensions = new Set(['.ttf', '.otf', '.woff', '.woff2']);

// Family names, italic flag and weight of a TrueType/OpenType file; {} for other formats.
export function describeSfnt(bytes) {
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (offset) => String.fromCharCode(...bytes.subarray(offset, offset + 4));
  const start = tag(0);
  if (start !== 'OTTO' && data.getUint32(0) !== 0x00010000 && start !== 'true') return {};
  const tables = new Map();
  for (let i = 0, n = data.getUint16(4); i < n; ++i) {
    const record = 12 + 16 * i;
    tables.set(tag(record), data.getUint32(record + 8));
  }
  const description = {families: []};
  const name = tables.get('name');
  if (name !== undefined) {
    const count = data.getUint16(name + 2);
    const strings = name + data.getUint16(name + 4);
    for (let i = 0; i < count; ++i) {
      const record = name + 6 + 12 * i;
      const platform = data.getUint16(record);
      const nameId = data.getUint16(record + 6);
      if (nameId !== 1 && nameId !== 16) continue;
      const length = data.getUint16(record + 8);
      const offset = strings + data.getUint16(record + 10);
      let text = '';
      if (platform === 0 || platform === 3) {
        for (let j = 0; j + 1 < length; j += 2)
          text += String.fromCharCode(data.getUint16(offset + j));
      } else if (platform === 1) {
        text = String.fromCharCode(...bytes.subarray(offset, offset + length));
      }
      if (text && !description.families.includes(text)) description.families.push(text);
    }
  }
  const os2 = tables.get('OS/2');
  if (os2 !== undefined) {
    description.weight = data.getUint16(os2 + 4);
    description.italic = (data.getUint16(os2 + 62) & 1) !== 0;
  }
  return description;
}

// The font files of a folder with the family names they answer to.
export function shippedFonts(folder) {
  let names;
  try {
    names = readdirSync(folder).sort();
  } catch {
    return [];
  }
  return names.filter((file) => fontExtensions.has(extname(file).toLowerCase())).map((file) => {
    const path = join(folder, file);
    const description = describeSfnt(readFileSync(path));
    const stem = basename(file, extname(file));
    const families = [...(description.families ?? [])];
    if (!families.includes(stem)) families.push(stem);
    return {
      path,
      url: pathToFileURL(path).href,
      families,
      style: description.italic ? 'italic' : 'normal',
      weight: description.weight ?? 400,
    };
  });
}

export function fontFaceRules(fonts) {
  return fonts
      .flatMap(
          (font) => font.families.map(
              (family) => `@font-face { font-family: ${JSON.stringify(family)}; src: url(${
                              JSON.stringify(font.url)}); ` +
                  `font-style: ${font.style}; font-weight: ${font.weight}; }`,
              ),
          )
      .join('\n');
}
