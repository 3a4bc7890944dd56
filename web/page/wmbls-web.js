// The web front's terminal: an 80x25 PC screen in the browser, connected
// through the web server's WebSocket to the board, where each connection
// becomes a visit on a free node. What the board sends is UTF-8 with ANSI
// colour and cursor sequences; what the caller types goes back as a
// terminal sends it (Backspace as DEL, Enter as CR, cursor keys as their
// escape sequences).
(function () {
  'use strict';

  const COLUMNS = 80;
  const ROWS = 25;

  // The PC's sixteen colours in its own order (blue before red), as the
  // local screen shows them, and the PC colour of each ANSI one (ANSI
  // counts red before blue), from the module's tables (pc-colours.js);
  // colours 8 to 15 are the bright forms of 0 to 7.
  const PC_COLOURS = window.WMBLS_COLOURS.pc;
  function PcColourOfAnsi(ansi) {
    return PC_COLOURS[window.WMBLS_COLOURS.ansiToPc[ansi & 7] + (ansi & 8)];
  }
  const ANSI_NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = { background: PC_COLOURS[0], foreground: PC_COLOURS[7],
                  cursor: PC_COLOURS[7], cursorAccent: PC_COLOURS[0] };
  ANSI_NAMES.forEach((name, ansi) => {
    theme[name] = PcColourOfAnsi(ansi);
    theme['bright' + name[0].toUpperCase() + name.slice(1)] = PcColourOfAnsi(ansi + 8);
  });

  // The screen reader switch: `?reader=1` or `?reader=0` in the address
  // sets it, and the browser remembers the last choice.
  const READER_SETTING = 'wmbls-screen-reader';
  function Remember(on) {
    try {
      window.localStorage.setItem(READER_SETTING, on ? '1' : '0');
    } catch {
      // A browser that keeps nothing keeps the switch for this page only.
    }
  }
  function ReaderWanted() {
    const asked = new URLSearchParams(window.location.search).get('reader');
    if (asked === '1' || asked === '0') {
      Remember(asked === '1');
      return asked === '1';
    }
    try {
      return window.localStorage.getItem(READER_SETTING) === '1';
    } catch {
      return false;
    }
  }

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    theme: theme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    // Bold is how the board asks for the bright colours; the letters keep
    // their weight, as on the PC.
    fontWeight: 'normal',
    fontWeightBold: 'normal',
    drawBoldTextInBrightColors: true,
    minimumContrastRatio: 1,
    // Block, shade and line characters drawn by the renderer to fill their
    // cells, so that the art joins without gaps whatever the font.
    customGlyphs: true,
    cursorBlink: true,
    cursorStyle: 'underline',
    allowProposedApi: false,
    // The rows as text for assistive technology, and what the board writes
    // read out as it comes.
    screenReaderMode: ReaderWanted(),
  });
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const keys = document.getElementById('keys');
  const reader = document.getElementById('reader');
  terminal.open(screen);
  // The WebGL renderer draws the block and line characters itself; where a
  // browser has no WebGL the font draws them.
  try {
    const webgl = new WebglAddon.WebglAddon();
    // A lost context (a GPU process that gave up) hands the screen back to
    // the DOM renderer, which draws it all afresh.
    webgl.onContextLoss(() => {
      console.warn('the WebGL context was lost; the font draws the screen');
      webgl.dispose();
      terminal.refresh(0, terminal.rows - 1);
    });
    terminal.loadAddon(webgl);
  } catch (error) {
    console.warn('no WebGL, the font draws the block characters:', error);
  }

  function ShowReader() {
    reader.setAttribute('aria-pressed', String(terminal.options.screenReaderMode));
  }
  reader.addEventListener('click', () => {
    const on = !terminal.options.screenReaderMode;
    terminal.options.screenReaderMode = on;
    Remember(on);
    ShowReader();
  });
  ShowReader();

  // The largest whole font size whose 80x25 cells fit the window beside the
  // key row (where there is one). The renderer gives every cell the same
  // whole number of pixels, so cells never break, whatever the size. In a
  // portrait window the screen sits at the top and is stretched from there
  // to the window's full width: whole pixels per cell could leave a
  // phone's screen several cells short.
  function ScreenSize() {
    const drawn = screen.querySelector('.xterm-screen');
    return { width: drawn.offsetWidth, height: drawn.offsetHeight };
  }
  let scale = 1;
  function FitScreen() {
    const portrait = window.innerHeight > window.innerWidth;
    document.body.classList.toggle('portrait', portrait);
    const keyRow = window.getComputedStyle(keys).display !== 'none';
    const width = window.innerWidth - (keyRow && !portrait ? keys.offsetWidth : 0);
    const height = window.innerHeight - (keyRow && portrait ? keys.offsetHeight : 0);
    let low = 6;
    let high = 96;
    while (low < high) {
      const size = Math.ceil((low + high) / 2);
      terminal.options.fontSize = size;
      const drawn = ScreenSize();
      if (drawn.width <= width && drawn.height <= height) {
        low = size;
      } else {
        high = size - 1;
      }
    }
    terminal.options.fontSize = low;
    const drawn = ScreenSize();
    scale = portrait ? Math.min(width / drawn.width, height / drawn.height) : 1;
    screen.style.transform = scale === 1 ? '' : `scale(${scale})`;
    screen.style.width = scale === 1 ? '' : `${drawn.width * scale}px`;
    screen.style.height = scale === 1 ? '' : `${drawn.height * scale}px`;
    KeepCursorInView();
  }

  // When the visual viewport shrinks under the page (a phone's keyboard
  // opens), the screen moves up just enough for the cursor's row to stay
  // in view. A pinch-zoom also shrinks it: the caller pans that one.
  function KeepCursorInView() {
    const view = window.visualViewport;
    let shift = 0;
    if (view && Math.abs(view.scale - 1) < 0.01) {
      const top = screen.getBoundingClientRect().top + Number(stage.dataset.shift || 0);
      const row = (screen.querySelector('.xterm-screen').offsetHeight / ROWS) * scale;
      const cursor = terminal.buffer.active.cursorY;
      const below = document.body.classList.contains('portrait') &&
        window.getComputedStyle(keys).display !== 'none' ? keys.offsetHeight : 0;
      const bottom = view.offsetTop + view.height;
      const needed = top + (cursor + 1) * row + below;
      if (needed > bottom) shift = Math.min(needed - bottom, top + cursor * row - view.offsetTop);
    }
    shift = Math.max(0, Math.round(shift));
    stage.dataset.shift = String(shift);
    stage.style.transform = shift === 0 ? '' : `translateY(${-shift}px)`;
  }
  let fitPending = false;
  function FitSoon() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      FitScreen();
    });
  }
  let keepPending = false;
  function KeepSoon() {
    if (keepPending) return;
    keepPending = true;
    requestAnimationFrame(() => {
      keepPending = false;
      KeepCursorInView();
    });
  }
  window.addEventListener('resize', FitSoon);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', KeepSoon);
    window.visualViewport.addEventListener('scroll', KeepSoon);
  }
  terminal.onCursorMove(KeepSoon);
  FitScreen();

  // The key row of a touch screen: each key goes in through the terminal's
  // own input, so that a tap sends the very bytes the key would. Pressing
  // one leaves the focus (and a phone's keyboard) where it was.
  const KEY_BYTES = { enter: '\r', backspace: '\x7f', escape: '\x1b' };
  keys.addEventListener('pointerdown', (event) => event.preventDefault());
  keys.addEventListener('mousedown', (event) => event.preventDefault());
  keys.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    const key = button.dataset.key;
    terminal.input(KEY_BYTES[key] || key, true);
  });
  // A tap on the screen gives the terminal the focus, which opens a phone's
  // keyboard.
  screen.addEventListener('click', () => terminal.focus());

  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const callAgain = document.getElementById('call-again');
  const encoder = new TextEncoder();
  let socket = null;

  function Tell(text, button) {
    noticeText.textContent = text;
    callAgain.textContent = button;
    notice.hidden = false;
    callAgain.focus();
  }

  // The board's WebSocket is beside the page, so that a reverse proxy that
  // serves the page under a path of its own passes it on too.
  function BoardAddress() {
    const address = new URL('line', window.location.href);
    address.protocol = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
    return address.href;
  }

  // A refused handshake shows the page no status, so the web server is
  // asked beside the line whether it has room: each of its two places
  // answers 429 while the line's bound of the same name is reached (the
  // calls from this address first, which the caller can do something
  // about), and anything else, or nothing, leaves the board unreachable.
  const UNREACHABLE = 'The board cannot be reached just now.';
  const ROOM = [
    ['room/address', 'This address has its calls open already. Close one first.'],
    ['room/all', 'Every line is busy just now. Try again in a little while.'],
  ];
  async function Refused(path) {
    try {
      const answer = await fetch(new URL(path, window.location.href),
        { method: 'HEAD', cache: 'no-store' });
      return answer.status === 429;
    } catch {
      return false;
    }
  }
  async function WhyRefused() {
    const refused = await Promise.all(ROOM.map(([path]) => Refused(path)));
    const found = ROOM.find((_, i) => refused[i]);
    return found ? found[1] : UNREACHABLE;
  }

  function Call() {
    notice.hidden = true;
    terminal.reset();
    terminal.focus();
    let opened = false;
    let heard = false;
    const line = new WebSocket(BoardAddress());
    line.binaryType = 'arraybuffer';
    line.onopen = () => {
      opened = true;
    };
    line.onmessage = (event) => {
      heard = true;
      terminal.write(new Uint8Array(event.data));
    };
    line.onclose = async () => {
      if (socket !== line) return;
      // The web server takes the WebSocket before it reaches the board; a
      // line closed before the board said anything never got through, and
      // one whose handshake was refused may have found no room.
      if (heard) {
        socket = null;
        Tell('The call has ended.', 'Call again');
        return;
      }
      const why = opened ? UNREACHABLE : await WhyRefused();
      if (socket !== line) return;
      socket = null;
      Tell(why, 'Try again');
    };
    socket = line;
  }

  function Send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
  }
  terminal.onData((text) => Send(encoder.encode(text)));
  terminal.onBinary((text) => Send(Uint8Array.from(text, (c) => c.charCodeAt(0))));
  callAgain.addEventListener('click', Call);

  // What the page holds, for the browser's console.
  window.wmblsCall = {
    terminal: terminal,
    get socket() { return socket; },
  };
  Call();
})();
