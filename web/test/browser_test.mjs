// Calls the web front of `make play-web` from headless Chromium, driven
// through its DevTools protocol: the title as drawn (cells, glyphs and
// colours in a screenshot), keys as a terminal sends them, two tabs on two
// nodes, a closed tab's visit saved and its node freed, the notices of an
// ended call, of a board that cannot be reached and of a front without
// room for the call, the screen scaled to the window, and the key-to-echo
// latency of the web path beside that of the telnet front; then the
// screen reader switch, and a phone's window in portrait and landscape
// with its key row; then a login on the page of a front whose callers log
// in.
//
// Settings, from the environment:
//   WEB_URL        the page of make play-web
//   PLAY           that front's demo host
//   TITLE_UTF8     the title screen file converted to UTF-8
//   TELNET_PORT    a make play-telnet front of another demo host
//   LONELY_PORT    a front's nginx with no board behind it
//   CROWDED_PORT   one whose board holds each call unanswered, CROWDED_CONF
//                  its configuration
//   LOGIN_URL      the page of make play-web LOGIN=1, LOGIN_PLAY its demo
//   LOGIN_PASSWORD host and the password of its patient Tess Whitfield
//   CHROMIUM       the browser
//   WORK           a private directory for the browser's profile
// Exit status 0 when every check held.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const env = process.env;
const COLUMNS = 80;
const ROWS = 25;
const TITLE_ROWS = 23;
const PROMPT = 'PresS AnY KeY To ContinuE';
const TIMEOUT = 20000;

// The PC's colours in ANSI order, as the board's colour numbers 0 to 15 mean
// them (bright = bold + 8): read from the module's tables as the page gets
// them (pc-colours.js, written from src/codec/pc_colours.h).
const COLOURS = (() => {
  const script = fs.readFileSync(env.PAGE_COLOURS, 'utf8');
  const tables = JSON.parse(script.slice(script.indexOf('{'), script.lastIndexOf('}') + 1));
  return Array.from({ length: 16 }, (_, ansi) => {
    const hex = tables.pc[tables.ansiToPc[ansi & 7] + (ansi & 8)];
    return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  });
})();

let failures = 0;
function Check(holds, what) {
  if (!holds) {
    failures++;
    console.log(`FAILED: ${what}`);
  }
  return holds;
}
class Fatal extends Error {}
function Require(holds, what) {
  if (!holds) throw new Fatal(what);
}

// ---------------------------------------------------------------------------
// What the title should show: the file's cells after its cursor and colour
// sequences, each with its character and colour numbers.

function ExpectedTitle(text) {
  const cells = Array.from({ length: ROWS }, () =>
    Array.from({ length: COLUMNS }, () => ({ glyph: ' ', fg: 7, bg: 0 })));
  let row = 0;
  let column = 0;
  let fg = 7;
  let bg = 0;
  let bold = false;
  const glyphs = Array.from(text);
  for (let i = 0; i < glyphs.length; i++) {
    const c = glyphs[i];
    if (c === '\x1b' && glyphs[i + 1] === '[') {
      let j = i + 2;
      let params = '';
      while (j < glyphs.length && /[0-9;]/.test(glyphs[j])) params += glyphs[j++];
      const final = glyphs[j];
      const numbers = params.split(';').map((p) => (p === '' ? 0 : Number(p)));
      if (final === 'H' || final === 'f') {
        row = Math.max(1, numbers[0] || 1) - 1;
        column = Math.max(1, numbers[1] || 1) - 1;
      } else if (final === 'm') {
        for (const n of numbers) {
          if (n === 0) [fg, bg, bold] = [7, 0, false];
          else if (n === 1) bold = true;
          else if (n >= 30 && n <= 37) fg = n - 30;
          else if (n >= 40 && n <= 47) bg = n - 40;
        }
      } else {
        throw new Fatal(`the title file holds a sequence the test does not know: ESC[${params}${final}`);
      }
      i = j;
    } else if (c === '\r') {
      column = 0;
    } else if (c === '\n') {
      row++;
    } else {
      if (row < ROWS && column < COLUMNS) {
        cells[row][column] = { glyph: c, fg: fg + (bold ? 8 : 0), bg };
      }
      column++;
    }
  }
  return cells;
}

// ---------------------------------------------------------------------------
// The page.

const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // WebGL on the CPU, for the page's own renderer of trusted content.
  '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) flags.push('--no-sandbox');

async function Open(browser, url = env.WEB_URL) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  page.on('pageerror', (error) => Check(false, `the page threw: ${error.message}`));
  // What the page warns of (a browser without WebGL, a lost context) is
  // told beside the checks.
  page.on('console', (message) => {
    if (message.type() === 'warn' || message.type() === 'warning' || message.type() === 'error') {
      console.log(`the page said: ${message.text()}`);
    }
  });
  await page.goto(url);
  return page;
}

// The terminal's rows as text, and each cell's glyph and colour numbers.
function Rows(page) {
  return page.evaluate(() => {
    const buffer = wmblsCall.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < wmblsCall.terminal.rows; y++) rows.push(buffer.getLine(y).translateToString(true));
    return rows;
  });
}
function Cells(page) {
  return page.evaluate(() => {
    const buffer = wmblsCall.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < wmblsCall.terminal.rows; y++) {
      const line = buffer.getLine(y);
      const row = [];
      for (let x = 0; x < wmblsCall.terminal.cols; x++) {
        const cell = line.getCell(x);
        const fg = cell.isFgDefault() ? 7 : cell.getFgColor();
        row.push({
          glyph: cell.getChars() || ' ',
          fg: fg < 8 && cell.isBold() ? fg + 8 : fg,
          bg: cell.isBgDefault() ? 0 : cell.getBgColor(),
        });
      }
      rows.push(row);
    }
    return rows;
  });
}
async function WaitFor(page, text, what = `"${text}" on the screen`) {
  try {
    await page.waitForFunction((wanted) => {
      const buffer = wmblsCall.terminal.buffer.active;
      for (let y = 0; y < wmblsCall.terminal.rows; y++) {
        if (buffer.getLine(y).translateToString(true).includes(wanted)) return true;
      }
      return false;
    }, { timeout: TIMEOUT, polling: 50 }, text);
  } catch {
    throw new Fatal(`no ${what}; the screen:\n${(await Rows(page)).join('\n')}`);
  }
}
async function OnScreen(page, text) {
  return (await Rows(page)).some((row) => row.includes(text));
}
// The notice over the screen, once shown.
async function WaitForNotice(page, text) {
  try {
    await page.waitForFunction((wanted) => {
      const notice = document.getElementById('notice');
      return !notice.hidden && notice.textContent.includes(wanted);
    }, { timeout: TIMEOUT, polling: 50 }, text);
  } catch {
    throw new Fatal(`no notice "${text}"; the page says: ${await page.evaluate(() => document.body.innerText)}`);
  }
}
// Two frames later whatever was written is drawn.
function Drawn(page) {
  return page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));
}
// Every byte the page sends to the board from now on, in order.
function RecordSent(page) {
  return page.evaluate(() => {
    const socket = wmblsCall.socket;
    window.sentBytes = [];
    const send = socket.send.bind(socket);
    socket.send = (bytes) => {
      window.sentBytes.push(...new Uint8Array(bytes));
      send(bytes);
    };
  });
}
const SentBytes = (page) => page.evaluate(() => window.sentBytes.splice(0));

// ---------------------------------------------------------------------------
// The host's files.

function NodeBusy(node) {
  const lock = path.join(env.PLAY, 'host', `NODE.${node}.LCK`);
  return fs.existsSync(lock) && spawnSync('flock', ['-n', lock, 'true']).status !== 0;
}
// Column 49 of the caller's record: "+" while inside the shop.
function InsideMarker(name) {
  const players = fs.readFileSync(path.join(env.PLAY, 'data', 'PLAYERS.DAT'));
  const at = players.indexOf(name);
  Require(at >= 0, `${name} is not in the player file`);
  return String.fromCharCode(players[Math.floor(at / 240) * 240 + 48]);
}
async function Until(what, check, ms = TIMEOUT) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) return Check(false, what);
    await new Promise((done) => setTimeout(done, 50));
  }
  return true;
}

// The crowded front filled with calls its board holds unanswered, counted
// by the front's bounds: with the calls of this address at their bound,
// and then with every call the front takes in (from other addresses, named
// as a front proxy names them), a page's call is refused, and the page
// tells which. Whether a bound is reached is seen from here as the page
// asks it (room/address, room/all).
function Bound(zone) {
  const found = fs.readFileSync(env.CROWDED_CONF, 'utf8').match(new RegExp(`limit_conn ${zone} (\\d+);`));
  Require(found, `the front's configuration has no limit_conn ${zone}`);
  return Number(found[1]);
}
async function CrowdedFront(browser) {
  const front = `http://127.0.0.1:${env.CROWDED_PORT}/`;
  const calls = [];
  function Hold(count, from) {
    for (let i = 0; i < count; i++) {
      const sock = net.connect(Number(env.CROWDED_PORT), '127.0.0.1');
      sock.on('error', () => {});
      sock.write(`GET /line HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n` +
        `Connection: Upgrade\r\nSec-WebSocket-Key: ${Buffer.from('sixteen bytes ok').toString('base64')}\r\n` +
        `Sec-WebSocket-Version: 13\r\n${from ? `X-Forwarded-For: ${from(i)}\r\n` : ''}\r\n`);
      calls.push(sock);
    }
  }
  async function Room(where, wanted) {
    const end = Date.now() + TIMEOUT;
    let status;
    do {
      status = (await fetch(new URL(where, front), { method: 'HEAD' })).status;
      if (status === wanted) return;
      await new Promise((done) => setTimeout(done, 50));
    } while (Date.now() < end);
    throw new Fatal(`${where} of the crowded front answers ${status}, not ${wanted}`);
  }
  async function Refused(text) {
    const page = await Open(browser, front);
    await WaitForNotice(page, text);
    await page.close();
  }
  function EndAll() {
    for (const sock of calls.splice(0)) sock.destroy();
  }
  try {
    const perAddress = Bound('wmbls_address');
    Hold(perAddress);
    await Room('room/address', 429);
    await Refused('This address has its calls open already. Close one first.');
    EndAll();
    await Room('room/address', 200);
    Hold(Bound('wmbls_all'), (i) => `127.0.1.${1 + Math.floor(i / perAddress)}`);
    await Room('room/all', 429);
    await Refused('Every line is busy just now. Try again in a little while.');
    EndAll();
    await Room('room/all', 200);
  } finally {
    EndAll();
  }
}

// ---------------------------------------------------------------------------
// The screenshot: pixels of each cell.

function Distance(a, b) {
  return Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2]));
}
class Shot {
  constructor(png) {
    this.png = png;
    this.cellWidth = png.width / COLUMNS;
    this.cellHeight = png.height / ROWS;
  }
  Pixel(row, column, x, y) {
    const px = column * this.cellWidth + x;
    const py = row * this.cellHeight + y;
    const i = (py * this.png.width + px) * 4;
    return [this.png.data[i], this.png.data[i + 1], this.png.data[i + 2]];
  }
  // Whether a pixel is drawn in the foreground (nearer it than the
  // background).
  Lit(row, column, x, y, cell) {
    const p = this.Pixel(row, column, x, y);
    return Distance(p, COLOURS[cell.fg]) < Distance(p, COLOURS[cell.bg]);
  }
  // The share of a cell's pixels within `slack` of a colour.
  Share(row, column, colour, slack = 8) {
    let hits = 0;
    for (let y = 0; y < this.cellHeight; y++) {
      for (let x = 0; x < this.cellWidth; x++) {
        if (Distance(this.Pixel(row, column, x, y), colour) <= slack) hits++;
      }
    }
    return hits / (this.cellWidth * this.cellHeight);
  }
  // The lit pixels along one edge of a cell, as a string of 0 and 1.
  Edge(row, column, cell, side) {
    const marks = [];
    const along = side === 'left' || side === 'right' ? this.cellHeight : this.cellWidth;
    for (let i = 0; i < along; i++) {
      const [x, y] = {
        left: [0, i], right: [this.cellWidth - 1, i],
        top: [i, 0], bottom: [i, this.cellHeight - 1],
      }[side];
      marks.push(this.Lit(row, column, x, y, cell) ? '1' : '0');
    }
    return marks.join('');
  }
}
const Runs = (edge) => (edge.match(/1+/g) || []).length;

// The line characters by the edges their strokes reach (and how many
// strokes cross each: 2 for the double lines).
const LINES = {
  '═': { left: 2, right: 2 }, '─': { left: 1, right: 1 },
  '║': { top: 2, bottom: 2 }, '│': { top: 1, bottom: 1 },
  '╔': { right: 2, bottom: 2 }, '╗': { left: 2, bottom: 2 },
  '╚': { right: 2, top: 2 }, '╝': { left: 2, top: 2 },
  '┌': { right: 1, bottom: 1 }, '┐': { left: 1, bottom: 1 },
  '└': { right: 1, top: 1 }, '┘': { left: 1, top: 1 },
  '╟': { top: 2, bottom: 2, right: 1 }, '╢': { top: 2, bottom: 2, left: 1 },
  '╨': { left: 1, right: 1, top: 2 },
};
// The share of a shade's cell in its colour: light, medium, dark, in
// that order.
const SHADES = { '░': [0.05, 0.35], '▒': [0.2, 0.6], '▓': [0.6, 0.9] };
// Characters the renderer draws itself, filling their cells to the edges.
const SelfDrawn = (glyph) => glyph === '█' || glyph === '▀' || glyph === '▄' || LINES[glyph] || SHADES[glyph];
const OPPOSITE = { left: 'right', right: 'left', top: 'bottom', bottom: 'top' };

// What is wrong with the title's pixels in a screenshot, one line a kind.
function TitlePixelFaults(shot, expected) {
  Require(Number.isInteger(shot.cellWidth) && Number.isInteger(shot.cellHeight),
    `the screen of ${shot.png.width}x${shot.png.height} pixels is not made of whole cells`);
  const bad = { block: [], half: [], line: [], join: [], shade: [], colour: [], blank: [] };
  const counts = { block: 0, line: 0 };
  const half = shot.cellHeight / 2;
  for (let r = 0; r < TITLE_ROWS; r++) {
    for (let c = 0; c < COLUMNS; c++) {
      const cell = expected[r][c];
      const where = `row ${r + 1} column ${c + 1} "${cell.glyph}"`;
      if (cell.glyph === '█') {
        counts.block++;
        if (shot.Share(r, c, COLOURS[cell.fg], 0) < 1) bad.block.push(where);
      } else if (cell.glyph === '▀' || cell.glyph === '▄') {
        const topLit = cell.glyph === '▀';
        let wrong = 0;
        for (let y = 0; y < shot.cellHeight; y++) {
          if (Math.abs(y + 0.5 - half) < 1) continue;
          for (let x = 0; x < shot.cellWidth; x++) {
            if (shot.Lit(r, c, x, y, cell) !== (topLit === y < half)) wrong++;
          }
        }
        if (wrong > 0) bad.half.push(where);
      } else if (LINES[cell.glyph]) {
        counts.line++;
        const wanted = LINES[cell.glyph];
        for (const side of ['left', 'right', 'top', 'bottom']) {
          const edge = shot.Edge(r, c, cell, side);
          if (Runs(edge) !== (wanted[side] || 0)) bad.line.push(`${where} ${side} edge ${edge}`);
          // A stroke that leaves a cell goes on in the next one.
          const [nr, nc] = { left: [r, c - 1], right: [r, c + 1], top: [r - 1, c], bottom: [r + 1, c] }[side];
          const next = expected[nr]?.[nc];
          if (wanted[side] && next && LINES[next.glyph]?.[OPPOSITE[side]] === wanted[side] &&
              next.fg === cell.fg && shot.Edge(nr, nc, next, OPPOSITE[side]) !== edge) {
            bad.join.push(`${where} and its ${side} neighbour`);
          }
        }
        if (shot.Share(r, c, COLOURS[cell.fg], 8) === 0) bad.colour.push(where);
      } else if (SHADES[cell.glyph]) {
        const share = shot.Share(r, c, COLOURS[cell.fg], 8);
        const [least, most] = SHADES[cell.glyph];
        if (share < least || share > most) bad.shade.push(`${where} ${share.toFixed(2)}`);
      } else if (cell.glyph === ' ') {
        // A letter's glyph from the font may reach a pixel into the next
        // cell; nothing the renderer draws itself does.
        const spill = (next) => next && next.glyph !== ' ' && !SelfDrawn(next.glyph);
        const [from, to] = [spill(expected[r][c - 1]) ? 1 : 0,
          shot.cellWidth - (spill(expected[r][c + 1]) ? 1 : 0)];
        let stray = 0;
        for (let y = 0; y < shot.cellHeight; y++) {
          for (let x = from; x < to; x++) {
            if (Distance(shot.Pixel(r, c, x, y), COLOURS[cell.bg]) > 0) stray++;
          }
        }
        if (stray > 0) bad.blank.push(where);
      } else if (/[A-Za-z0-9]/.test(cell.glyph)) {
        if (shot.Share(r, c, COLOURS[cell.fg], 8) === 0) bad.colour.push(where);
      }
    }
  }
  const faults = [];
  if (counts.block <= 100 || counts.line <= 300) {
    faults.push(`the title has only ${counts.block} full blocks and ${counts.line} line characters`);
  }
  const tell = {
    block: 'full blocks not filled with their colour',
    half: 'half blocks not drawn as halves',
    line: 'line characters whose strokes miss the edges they reach',
    join: 'line characters not joined to their neighbours',
    shade: 'shades of the wrong density',
    colour: 'characters not drawn in their colour',
    blank: 'blank cells not black',
  };
  for (const [kind, cells] of Object.entries(bad)) {
    if (cells.length > 0) faults.push(`${tell[kind]} (${cells.length}): ${cells.slice(0, 5).join('; ')}`);
  }
  return faults;
}
// The title's pixels as the renderer settles on them: on a busy machine
// the first frames of the software WebGL may come late, so screenshots are
// taken until one is right or TIMEOUT has passed, and the last one's
// faults are told.
async function CheckTitlePixels(page, expected) {
  const end = Date.now() + TIMEOUT;
  let faults;
  for (;;) {
    faults = TitlePixelFaults(await Screenshot(page), expected);
    if (faults.length === 0 || Date.now() > end) break;
    await new Promise((done) => setTimeout(done, 250));
  }
  for (const fault of faults) Check(false, fault);
}

async function Screenshot(page) {
  await Drawn(page);
  const element = await page.$('.xterm-screen');
  return new Shot(PNG.sync.read(Buffer.from(await element.screenshot())));
}

// ---------------------------------------------------------------------------
// The telnet front, for the latency beside the web path: a plain TCP
// caller that answers no negotiation (the module does not wait for any).

class TelnetCaller {
  constructor(port) {
    this.text = '';
    this.waiters = [];
    this.socket = net.connect(port, '127.0.0.1');
    this.socket.setNoDelay(true);
    this.socket.on('data', (data) => {
      this.text += data.toString('latin1');
      for (const waiter of this.waiters.splice(0)) waiter();
    });
  }
  async WaitFor(wanted) {
    const end = Date.now() + TIMEOUT;
    // The text without its colour and cursor sequences.
    const plain = () => this.text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
    while (!plain().includes(wanted)) {
      Require(Date.now() < end, `no "${wanted}" from the telnet front`);
      await new Promise((done) => {
        this.waiters.push(done);
        setTimeout(done, 100);
      });
    }
  }
  // Milliseconds from sending a key to its echo.
  Echo(key, echo) {
    return new Promise((done) => {
      this.text = '';
      const start = performance.now();
      const seen = () => {
        if (this.text.includes(echo)) done(performance.now() - start);
        else this.waiters.push(seen);
      };
      this.waiters.push(seen);
      this.socket.write(key);
    });
  }
}
// The same through the page: the key enters the terminal as typed keys do
// and goes out on its WebSocket; the clock stops when the echo comes in.
// The next key waits until the echo is drawn, as a typist's next key
// comes after the screen has shown the last: a key sent while the
// renderer is still drawing measures the drawing, not the line.
function WebEcho(page, key, echo) {
  return page.evaluate((k, e) => new Promise((done) => {
    const socket = wmblsCall.socket;
    const decoder = new TextDecoder();
    const heard = (event) => {
      if (!decoder.decode(event.data).includes(e)) return;
      const took = performance.now() - start;
      socket.removeEventListener('message', heard);
      requestAnimationFrame(() => requestAnimationFrame(() => done(took)));
    };
    socket.addEventListener('message', heard);
    const start = performance.now();
    wmblsCall.terminal.input(k);
  }), key, echo);
}
// Keys a round of the latency's, and how many of them may wait SLOW_ECHO
// ms or more on the web path; rounds at most.
const KEYS_A_ROUND = 1000;
const SLOW_ECHO = 40;
const MOST_SLOW_ECHOES = 5;
const ECHO_ROUNDS = 3;
function Stats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { median: at(0.5), p99: at(0.99) };
}

// Each step's keys, then its text on the screen: a string is typed, an
// array names keys pressed.
async function Steps(page, steps) {
  for (const [keys, wanted] of steps) {
    if (Array.isArray(keys)) {
      for (const key of keys) await page.keyboard.press(key);
    } else {
      await page.keyboard.type(keys);
    }
    await WaitFor(page, wanted);
  }
}
async function ToGiftQuestion(page) {
  await WaitFor(page, PROMPT);
  await Steps(page, [['x', 'Your Command? [SE*]:'], ['e', '[BELTGR]:'],
    ['b', 'Who are you shopping for? (full or partial name):']]);
}

// ---------------------------------------------------------------------------

async function Run(browser) {
  // The title, as the file draws it, in a screenshot.
  const first = await Open(browser);
  await WaitFor(first, PROMPT);
  Require(NodeBusy(1), 'node 1 is not held by the first tab\'s visit');
  const expected = ExpectedTitle(fs.readFileSync(env.TITLE_UTF8, 'utf8'));
  const cells = await Cells(first);
  const differ = [];
  for (let r = 0; r < TITLE_ROWS; r++) {
    for (let c = 0; c < COLUMNS; c++) {
      const [got, want] = [cells[r][c], expected[r][c]];
      if (got.glyph !== want.glyph || (want.glyph !== ' ' && got.fg !== want.fg) || got.bg !== want.bg) {
        differ.push(`row ${r + 1} column ${c + 1}: ${JSON.stringify(got)} for ${JSON.stringify(want)}`);
      }
    }
  }
  Check(differ.length === 0, `cells of the title differ from the file's (${differ.length}): ${differ.slice(0, 5).join('; ')}`);
  await CheckTitlePixels(first, expected);

  // The screen scaled to the window in whole cells, all 80x25 inside it.
  for (const [width, height] of [[1600, 1000], [700, 450], [1024, 768]]) {
    await first.setViewport({ width, height });
    await first.waitForFunction((w) => window.innerWidth === w, { timeout: TIMEOUT }, width);
    await Drawn(first);
    const shot = await Screenshot(first);
    const size = `${shot.png.width}x${shot.png.height}`;
    Check(Number.isInteger(shot.cellWidth) && Number.isInteger(shot.cellHeight),
      `in a ${width}x${height} window the screen of ${size} is not made of whole cells`);
    // Any larger cell is wider or taller by a pixel at least.
    Check(shot.png.width <= width && shot.png.height <= height &&
      ((shot.cellWidth + 1) * COLUMNS > width || (shot.cellHeight + 1) * ROWS > height),
    `in a ${width}x${height} window the screen is ${size}: not as large as fits`);
  }
  const box = await first.evaluate(() => {
    const r = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { left: r.left, right: window.innerWidth - r.right };
  });
  Check(Math.abs(box.left - box.right) <= 1, `the screen is not centred: ${JSON.stringify(box)}`);

  // Keys as a terminal sends them: a slip mended with Backspace, Enter.
  await RecordSent(first);
  await ToGiftQuestion(first);
  await first.keyboard.type('Barx');
  await first.keyboard.press('Backspace');
  await first.keyboard.type('n');
  await first.keyboard.press('Enter');
  await WaitFor(first, 'Do you mean Barnaby Fuzz (Y/N)?');
  Check(!(await OnScreen(first, 'Barx')), 'Backspace did not erase the slip');
  const keyBytes = await SentBytes(first);
  Check(JSON.stringify(keyBytes) === JSON.stringify([120, 101, 98, 66, 97, 114, 120, 127, 110, 13]),
    `the keys went out as ${JSON.stringify(keyBytes)}, not with DEL for Backspace and CR for Enter`);

  // A cursor key buys nothing. At the purchase screen it is one key that
  // is not a gift, which takes the caller back to the counter; read as
  // three keys, its "[" and "A" would each be a command the counter does
  // not know. At "Will you pay that? (Y/n)" it is no answer, and the next
  // key says no.
  const notAFeature = "That doesn't appear to be a feature";
  const deliveries = () => fs.readdirSync(path.join(env.PLAY, 'module'))
    .filter((f) => /^FLIRT\.\d+$/i.test(f))
    .map((f) => `${f}:${fs.statSync(path.join(env.PLAY, 'module', f)).size}`).join(' ');
  const before = deliveries();
  await first.keyboard.type('y');
  await WaitFor(first, 'Buying a Gift for Barnaby Fuzz');
  await WaitFor(first, '[12340]');
  await SentBytes(first);
  await Steps(first, [[['ArrowUp'], 'Location: By the Sales Counter'],
    // The answer to the next key shows below whatever the arrow's rest did.
    ['b', 'Who are you shopping for? (full or partial name):']]);
  Check(!(await OnScreen(first, notAFeature)),
    'a cursor key at the purchase screen was read as more than one key');
  await Steps(first, [['Barn', 'Barn'], [['Enter'], 'Do you mean Barnaby Fuzz (Y/N)?'],
    ['y', '[12340]'], ['2', 'Will you pay that? (Y/n):'], [['ArrowDown'], 'Will you pay that? (Y/n):'],
    ['n', 'Location: By the Sales Counter']]);
  await WaitFor(first, '[BELTGR]:');
  const arrows = await SentBytes(first);
  Check(JSON.stringify(arrows) === JSON.stringify([27, 91, 65, 98, 66, 97, 114, 110, 13, 121, 50,
    27, 91, 66, 110]), `the keys went out as ${JSON.stringify(arrows)}, not with ESC [ A and ESC [ B`);
  Check(!(await OnScreen(first, 'Glitch is only too happy to sell')) && deliveries() === before &&
    (await OnScreen(first, 'Crazy Bucks: 5000')), 'a gift was bought with a cursor key about');

  // A second tab at the same time: node 2, where the same patient is turned
  // away while the first is inside.
  Check(InsideMarker('Tessa Tumble') === '+', 'the first tab\'s patient is not marked as inside');
  const second = await Open(browser);
  await WaitFor(second, 'One of you at a time, please.');
  Check(NodeBusy(2), 'the second tab is not on node 2');

  // The first tab closed: its visit ends, saved, and node 1 is free again
  // within five seconds.
  const closed = Date.now();
  await first.close();
  await Until('node 1 was not freed within 5 s of closing its tab', () => !NodeBusy(1), 5000);
  await Until('the closed tab\'s patient is still marked as inside', () => InsideMarker('Tessa Tumble') === ' ', 5000);
  console.log(`closed tab: node freed and record saved after ${Date.now() - closed} ms`);

  // The second tab's visit ends at a key: the page says so and calls again,
  // now on node 1 and let in.
  await WaitFor(second, PROMPT);
  await second.keyboard.type('x');
  await WaitForNotice(second, 'The call has ended.');
  await Until('node 2 stayed busy after its visit ended', () => !NodeBusy(2), 5000);
  await second.click('#call-again');
  await WaitFor(second, PROMPT);
  Check(!(await OnScreen(second, 'One of you at a time')), 'the call again was turned away');
  Check(NodeBusy(1), 'the call again is not on node 1');

  // A page whose board cannot be reached says so.
  const lonely = await Open(browser, `http://127.0.0.1:${env.LONELY_PORT}/`);
  await WaitForNotice(lonely, 'The board cannot be reached just now.');
  await lonely.close();
  // One whose call finds no room says which bound it met.
  await CrowdedFront(browser);

  // Key-to-echo latency, the web path and the telnet path in turns, at the
  // gift question: a letter and Backspace in turn, KEYS_A_ROUND keys a
  // round.
  await ToGiftQuestion(second);
  const telnet = new TelnetCaller(Number(env.TELNET_PORT));
  await telnet.WaitFor(PROMPT);
  for (const [key, wanted] of [['x', '[SE*]:'], ['e', '[BELTGR]:'], ['b', 'Who are you shopping for?']]) {
    telnet.socket.write(key);
    await telnet.WaitFor(wanted);
  }
  // The goal is 2 ms; a loaded machine moves the figures of both paths by
  // tens of milliseconds. A hop that holds echoes back (a small piece kept
  // until the last is acknowledged, for 40 ms and more, on a port without
  // nodelay) does so in bursts, some keys in a hundred in one stretch and
  // none in the next: over a thousand keys it held 11 to 115 in every run,
  // where the load of other tests gave a sound front 0 to 2. A round that
  // a burst of load spoils is run again; a hop that holds echoes back
  // fails every round.
  let w;
  let t;
  let slow;
  for (let round = 1; ; round++) {
    const web = [];
    const tcp = [];
    for (let i = 0; i < KEYS_A_ROUND; i++) {
      const [key, echo] = i % 2 === 0 ? ['a', 'a'] : ['\x7f', '\b'];
      web.push(await WebEcho(second, key, echo));
      tcp.push(await telnet.Echo(key, echo));
    }
    [w, t] = [Stats(web), Stats(tcp)];
    slow = web.filter((ms) => ms >= SLOW_ECHO).length;
    console.log(`key-to-echo over ${KEYS_A_ROUND} keys (round ${round}): web median ${w.median.toFixed(2)} ms, ` +
      `p99 ${w.p99.toFixed(2)} ms, ${slow} keys ${SLOW_ECHO} ms or more; ` +
      `telnet median ${t.median.toFixed(2)} ms, p99 ${t.p99.toFixed(2)} ms; ` +
      `web - telnet at the median ${(w.median - t.median).toFixed(2)} ms`);
    if ((slow <= MOST_SLOW_ECHOES && w.median - t.median < SLOW_ECHO) || round === ECHO_ROUNDS) break;
  }
  telnet.socket.destroy();
  Check(w.median - t.median < SLOW_ECHO,
    `the web path is ${SLOW_ECHO} ms or more slower than the telnet path at the median in each of ${ECHO_ROUNDS} rounds`);
  Check(slow <= MOST_SLOW_ECHOES, `on the web path ${slow} keys of ${KEYS_A_ROUND} waited ${SLOW_ECHO} ms or more ` +
    `for their echo, more than ${MOST_SLOW_ECHOES} in each of ${ECHO_ROUNDS} rounds: a hop holds echoes back`);
  await second.close();
}

// ---------------------------------------------------------------------------
// The screen reader switch: the rows as text in the accessibility tree.

// Every name in an accessibility snapshot, one a line.
function Names(node) {
  if (!node) return '';
  return [node.name || '', ...(node.children || []).map(Names)].join('\n');
}
// The accessibility tree once it holds `text` (the rows follow the screen
// a frame or so behind), or as it is after TIMEOUT.
async function TreeWith(page, text) {
  const end = Date.now() + TIMEOUT;
  for (;;) {
    const tree = await page.accessibility.snapshot();
    if (Names(tree).includes(text) || Date.now() > end) return tree;
    await new Promise((done) => setTimeout(done, 100));
  }
}
async function RunReader(browser) {
  const expected = ExpectedTitle(fs.readFileSync(env.TITLE_UTF8, 'utf8'));
  const titleRows = expected.slice(0, TITLE_ROWS).map((row) => row.map((c) => c.glyph).join('').trim())
    .filter((row) => /[A-Za-z]{4}/.test(row));
  Require(titleRows.length > 0, 'the title has no row of words');

  // In front, so that it draws (and its accessibility tree follows).
  const page = await Open(browser, `${env.WEB_URL}?reader=1`);
  await page.bringToFront();
  await WaitFor(page, PROMPT);
  let tree = await TreeWith(page, PROMPT);
  let names = Names(tree);
  const missing = titleRows.filter((row) => !names.includes(row));
  Check(missing.length === 0, `with the screen reader on, the accessibility tree lacks the title's rows: ${missing.slice(0, 3).join(' | ')}; it holds: ${names.slice(0, 300)}`);
  Check(names.includes(PROMPT), 'with the screen reader on, the accessibility tree lacks the title\'s prompt');
  const button = (node) => node.role === 'button' && node.name === 'Screen reader' ? node
    : (node.children || []).map(button).find(Boolean);
  Check(button(tree)?.pressed === true, 'the screen reader switch is not a pressed button named "Screen reader"');
  await page.keyboard.type('x');
  await WaitFor(page, 'Your Command?');
  names = Names(await TreeWith(page, 'Your Command?'));
  Check(names.includes('Your Command?'), 'with the screen reader on, the shop\'s "Your Command?" is not in the accessibility tree');

  // Remembered: a page without ?reader=1 has it on; the switch, reached by
  // Tab, turns it off, and that is remembered too.
  await page.close();
  const again = await Open(browser);
  await again.bringToFront();
  await WaitFor(again, PROMPT);
  Check(await again.evaluate(() => wmblsCall.terminal.options.screenReaderMode),
    'the screen reader choice was not remembered');
  // Out of the terminal (which takes Tab as a key), Tab goes round the
  // page: the switch is the first it reaches.
  await again.evaluate(() => document.activeElement.blur());
  const reached = [];
  for (let i = 0; i < 3 && reached.at(-1) !== 'reader'; i++) {
    await again.keyboard.press('Tab');
    reached.push(await again.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  Check(reached.at(-1) === 'reader' && reached.every((id) => id === 'reader' || id === 'BODY'),
    `Tab does not reach the screen reader switch first: ${reached.join(', ')}`);
  await again.keyboard.press('Enter');
  Check(await again.evaluate(() => !wmblsCall.terminal.options.screenReaderMode &&
    document.getElementById('reader').getAttribute('aria-pressed') === 'false' &&
    localStorage.getItem('wmbls-screen-reader') === '0'), 'the switch did not turn the screen reader off for good');
  tree = await again.accessibility.snapshot();
  Check(!Names(tree).includes(PROMPT), 'with the screen reader off the rows are still in the accessibility tree');
  await again.close();
}

// ---------------------------------------------------------------------------
// A phone: 390x844 at three device pixels a pixel, touch, in portrait and
// landscape. A browser of its own, whose screen really has three device
// pixels a pixel (the renderer sizes its canvas from the screen's, which
// emulation alone leaves at one).

// The centre of each full block in its colour and of each blank cell black,
// in a screenshot of the page (device pixels) where the screen is `box`.
function CheckCentres(png, box, expected, what) {
  const bad = [];
  let blocks = 0;
  const [w, h] = [box.width / COLUMNS, box.height / ROWS];
  for (let r = 0; r < TITLE_ROWS; r++) {
    for (let c = 0; c < COLUMNS; c++) {
      const cell = expected[r][c];
      if (cell.glyph !== '█' && cell.glyph !== ' ') continue;
      if (cell.glyph === '█') blocks++;
      const x = Math.floor(box.x + (c + 0.5) * w);
      const y = Math.floor(box.y + (r + 0.5) * h);
      const i = (y * png.width + x) * 4;
      const pixel = [png.data[i], png.data[i + 1], png.data[i + 2]];
      const want = COLOURS[cell.glyph === '█' ? cell.fg : cell.bg];
      if (Distance(pixel, want) > 8) bad.push(`row ${r + 1} column ${c + 1} "${cell.glyph}" ${pixel}`);
    }
  }
  Check(blocks > 100, `${what}: the title has only ${blocks} full blocks`);
  Check(bad.length === 0, `${what}: cells not drawn in their colour (${bad.length}): ${bad.slice(0, 5).join('; ')}`);
}
const PHONE = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
async function PhoneView(page, width, height) {
  await page.setViewport({ width, height, ...PHONE });
  await page.waitForFunction((w, h) => window.innerWidth === w && window.innerHeight === h,
    { timeout: TIMEOUT }, width, height);
  await Drawn(page);
  await Drawn(page);
}
function Layout(page) {
  return page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect().toJSON();
    const keys = document.getElementById('keys');
    return {
      screen: box(document.querySelector('.xterm-screen')),
      keys: window.getComputedStyle(keys).display === 'none' ? null : box(keys),
      labels: [...keys.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') || b.textContent),
      fontSize: wmblsCall.terminal.options.fontSize,
      focused: document.activeElement === wmblsCall.terminal.textarea,
    };
  });
}
// The visual viewport shrunk to `height` under a page of unchanged size, as
// a phone's keyboard does; the cursor's row then on the screen, in layout
// pixels from the top of what is visible.
async function CursorRowWithView(page, height) {
  return page.evaluate((h) => new Promise((done) => {
    const view = window.visualViewport;
    Object.defineProperty(view, 'height', { configurable: true, get: () => h });
    view.dispatchEvent(new Event('resize'));
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const box = document.querySelector('.xterm-screen').getBoundingClientRect();
      const row = box.height / wmblsCall.terminal.rows;
      const y = wmblsCall.terminal.buffer.active.cursorY;
      done({ top: box.top + y * row, bottom: box.top + (y + 1) * row, visible: h });
    }));
  }), height);
}
async function RestoreView(page) {
  await page.evaluate(() => new Promise((done) => {
    delete window.visualViewport.height;
    window.visualViewport.dispatchEvent(new Event('resize'));
    requestAnimationFrame(() => requestAnimationFrame(done));
  }));
}
async function Tap(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}
const KEY = (name) => `#keys button[data-key="${name}"]`;

async function RunPhone() {
  const expected = ExpectedTitle(fs.readFileSync(env.TITLE_UTF8, 'utf8'));
  const profile = fs.mkdtempSync(path.join(env.WORK, 'phone-'));
  const phone = await puppeteer.launch({
    executablePath: env.CHROMIUM, headless: true, userDataDir: profile,
    args: [...flags, '--force-device-scale-factor=3'],
  });
  try {
    const page = await phone.newPage();
    page.on('pageerror', (error) => Check(false, `the page threw: ${error.message}`));
  // What the page warns of (a browser without WebGL, a lost context) is
  // told beside the checks.
  page.on('console', (message) => {
    if (message.type() === 'warn' || message.type() === 'warning' || message.type() === 'error') {
      console.log(`the page said: ${message.text()}`);
    }
  });
    await page.setViewport({ width: 390, height: 844, ...PHONE });
    await page.goto(env.WEB_URL);
    await PhoneView(page, 390, 844);
    await WaitFor(page, PROMPT);
    await Drawn(page);

    // Portrait: the screen at the top at the window's width, the key row
    // under it.
    let at = await Layout(page);
    const cell = at.screen.width / COLUMNS;
    Check(Math.abs(at.screen.top) < 0.5 && Math.abs(at.screen.left) < 0.5,
      `in portrait the screen is not at the top: ${JSON.stringify(at.screen)}`);
    Check(Math.abs(390 - at.screen.width) < cell, `in portrait the screen is ${at.screen.width} wide in a 390 window`);
    Check(at.keys !== null && at.keys.top >= at.screen.bottom - 0.5 && at.keys.bottom <= 844,
      `in portrait the key row is not under the screen: ${JSON.stringify(at.keys)}`);
    Check(JSON.stringify(at.labels) === JSON.stringify(['Enter', 'Backspace', 'Esc', '0', '1', '2', '3', '4']),
      `the key row holds ${JSON.stringify(at.labels)}`);
    const portrait = PNG.sync.read(Buffer.from(await page.screenshot()));
    Check(portrait.width === 1170 && portrait.height === 2532, `the portrait screenshot is ${portrait.width}x${portrait.height}`);
    CheckCentres(portrait, { x: at.screen.left * 3, y: at.screen.top * 3, width: at.screen.width * 3,
      height: at.screen.height * 3 }, expected, 'in portrait');

    // A tap on the screen gives the terminal the focus (a phone's keyboard
    // opens); the keys of the row keep it there.
    await page.evaluate(() => document.activeElement.blur());
    await page.touchscreen.tap(195, at.screen.height / 2);
    Check((await Layout(page)).focused, 'a tap on the screen did not give the terminal the focus');

    // Each key of the row sends its bytes, and the module sees them.
    await RecordSent(page);
    await Tap(page, KEY('1'));
    await WaitFor(page, 'Your Command? [SE*]:');
    await page.keyboard.type('e');
    await WaitFor(page, '[BELTGR]:');
    await page.keyboard.type('b');
    await WaitFor(page, 'Who are you shopping for? (full or partial name):');
    await page.keyboard.type('Barx');
    await WaitFor(page, 'Barx');
    await Tap(page, KEY('backspace'));
    await page.keyboard.type('n');
    await Tap(page, KEY('enter'));
    await WaitFor(page, 'Do you mean Barnaby Fuzz (Y/N)?');
    Check(!(await OnScreen(page, 'Barx')), 'the key row\'s Backspace did not erase the slip');
    await page.keyboard.type('y');
    await WaitFor(page, '[12340]');
    await Tap(page, KEY('2'));
    await WaitFor(page, 'Will you pay that? (Y/n):');
    await page.keyboard.type('n');
    await WaitFor(page, '[BELTGR]:');
    let sent = await SentBytes(page);
    Check(JSON.stringify(sent) === JSON.stringify([49, 101, 98, 66, 97, 114, 120, 127, 110, 13, 121, 50, 110]),
      `the key row and the keyboard sent ${JSON.stringify(sent)}`);
    for (const key of ['escape', '0', '3', '4']) await Tap(page, KEY(key));
    // A tap's click comes after the touch has ended.
    await page.waitForFunction(() => window.sentBytes.length >= 4, { timeout: TIMEOUT }).catch(() => {});
    sent = await SentBytes(page);
    Check(JSON.stringify(sent) === JSON.stringify([27, 48, 51, 52]), `Esc, 0, 3 and 4 went out as ${JSON.stringify(sent)}`);
    Check((await Layout(page)).focused, 'a tap on the key row took the focus from the terminal');

    // The visual viewport shrunk to half: the cursor's row stays in view.
    let row = await CursorRowWithView(page, 422);
    Check(row.top >= 0 && row.bottom <= row.visible + 0.5,
      `in portrait with the view shrunk to half the cursor's row is at ${row.top}-${row.bottom}`);
    await RestoreView(page);

    // Landscape: the largest whole font size, the key row beside the screen.
    await PhoneView(page, 844, 390);
    at = await Layout(page);
    Check(Number.isInteger(at.fontSize) && at.screen.right <= (at.keys ? at.keys.left + 0.5 : 844) &&
      at.screen.bottom <= 390.5 && at.screen.top >= -0.5, `in landscape the screen does not fit: ${JSON.stringify(at)}`);
    Check(at.keys !== null && at.keys.bottom <= 390.5, `in landscape the key row is not beside the screen: ${JSON.stringify(at.keys)}`);
    Check(at.screen.height > 390 - 2 * (at.screen.height / ROWS) || at.screen.width > 844 - (at.keys?.width || 0) - 2 * cell,
      `in landscape the screen of ${at.screen.width}x${at.screen.height} is not as large as fits`);
    await page.keyboard.type('r');
    await WaitFor(page, '[SE*]:');
    await page.keyboard.type('*');
    await WaitForNotice(page, 'The call has ended.');
    await page.click('#call-again');
    await WaitFor(page, PROMPT);
    await Drawn(page);
    at = await Layout(page);
    const landscape = PNG.sync.read(Buffer.from(await page.screenshot()));
    CheckCentres(landscape, { x: at.screen.left * 3, y: at.screen.top * 3, width: at.screen.width * 3,
      height: at.screen.height * 3 }, expected, 'in landscape');
    // Half of a landscape window is less than the screen: it moves up.
    row = await CursorRowWithView(page, 195);
    Check(row.top >= 0 && row.bottom <= row.visible + 0.5,
      `in landscape with the view shrunk to half the cursor's row is at ${row.top}-${row.bottom}`);
    await RestoreView(page);
    Check(Math.abs((await Layout(page)).screen.top - at.screen.top) < 0.5,
      'the screen did not come back when the view grew again');
    await page.close();
  } finally {
    await phone.close();
  }
}

// ---------------------------------------------------------------------------
// The login of a front whose callers log in (make play-web LOGIN=1): the
// name echoed, the password never on the screen, a wrong one answered and
// asked again, the right one taking the caller to the title as the BBS
// user of the callers file.

async function RunLogin(browser) {
  const page = await Open(browser, env.LOGIN_URL);
  // Waits until `count` rows hold `text`.
  const rows = async (text, count) => {
    const end = Date.now() + TIMEOUT;
    while ((await Rows(page)).filter((row) => row.includes(text)).length < count) {
      if (Date.now() > end) throw new Fatal(`not ${count} rows with "${text}": ${(await Rows(page)).join('\n')}`);
      await new Promise((done) => setTimeout(done, 50));
    }
  };
  try {
    await WaitFor(page, 'Name:');
    await Steps(page, [['tess whitfield', 'Name: tess whitfield'], [['Enter'], 'Password:']]);
    await page.keyboard.type('not the password');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'Wrong name or password.');
    await rows('Name:', 2);
    Check(!(await OnScreen(page, 'not the password')), 'a wrong password was shown on the screen');
    await page.keyboard.type('Tess Whitfield');
    await page.keyboard.press('Enter');
    await rows('Password:', 2);
    await page.keyboard.type(env.LOGIN_PASSWORD);
    await new Promise((done) => setTimeout(done, 200));
    Check(!(await OnScreen(page, env.LOGIN_PASSWORD)), 'the password was shown on the screen as it was typed');
    await page.keyboard.press('Enter');
    await WaitFor(page, PROMPT);
    const modem = fs.readFileSync(path.join(env.LOGIN_PLAY, 'host', 'MODEM.1'), 'latin1');
    Check(modem.startsWith('Tess Whitfield\r\n'), `the login's visit is not Tess Whitfield's: ${JSON.stringify(modem.slice(0, 40))}`);
  } finally {
    await page.close();
  }
}

const profile = fs.mkdtempSync(path.join(env.WORK, 'chromium-'));
const browser = await puppeteer.launch({
  executablePath: env.CHROMIUM, headless: true, userDataDir: profile, args: flags,
});
try {
  await Run(browser);
  await RunReader(browser);
  await RunPhone();
  await RunLogin(browser);
} catch (error) {
  failures++;
  console.log(`FAILED: ${error instanceof Fatal ? error.message : error.stack}`);
} finally {
  await browser.close();
}
if (failures === 0) console.log('PASSED: browser calls of make play-web');
process.exit(failures === 0 ? 0 : 1);
