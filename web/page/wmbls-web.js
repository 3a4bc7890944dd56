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
  // local screen shows them; colours 8 to 15 are the bright forms of 0 to 7.
  const PC_COLOURS = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  // ANSI counts red before blue: the same swap of bits 0 and 2 turns either
  // order into the other.
  function PcColourOfAnsi(ansi) {
    const swapped = [0, 4, 2, 6, 1, 5, 3, 7][ansi & 7];
    return PC_COLOURS[swapped + (ansi & 8)];
  }
  const ANSI_NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = { background: PC_COLOURS[0], foreground: PC_COLOURS[7],
                  cursor: PC_COLOURS[7], cursorAccent: PC_COLOURS[0] };
  ANSI_NAMES.forEach((name, ansi) => {
    theme[name] = PcColourOfAnsi(ansi);
    theme['bright' + name[0].toUpperCase() + name.slice(1)] = PcColourOfAnsi(ansi + 8);
  });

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
  });
  const screen = document.getElementById('screen');
  terminal.open(screen);
  // The WebGL renderer draws the block and line characters itself; where a
  // browser has no WebGL the font draws them.
  try {
    const webgl = new WebglAddon.WebglAddon();
    webgl.onContextLoss(() => webgl.dispose());
    terminal.loadAddon(webgl);
  } catch (error) {
    console.warn('no WebGL, the font draws the block characters:', error);
  }

  // The largest whole font size whose 80x25 cells fit the window. The
  // renderer gives every cell the same whole number of pixels, so cells
  // never break, whatever the size.
  function ScreenSize() {
    const drawn = screen.querySelector('.xterm-screen');
    return { width: drawn.offsetWidth, height: drawn.offsetHeight };
  }
  function FitScreen() {
    let low = 6;
    let high = 96;
    while (low < high) {
      const size = Math.ceil((low + high) / 2);
      terminal.options.fontSize = size;
      const drawn = ScreenSize();
      if (drawn.width <= window.innerWidth && drawn.height <= window.innerHeight) {
        low = size;
      } else {
        high = size - 1;
      }
    }
    terminal.options.fontSize = low;
  }
  let fitPending = false;
  window.addEventListener('resize', () => {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      FitScreen();
    });
  });
  FitScreen();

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

  function Call() {
    notice.hidden = true;
    terminal.reset();
    terminal.focus();
    let heard = false;
    const line = new WebSocket(BoardAddress());
    line.binaryType = 'arraybuffer';
    line.onmessage = (event) => {
      heard = true;
      terminal.write(new Uint8Array(event.data));
    };
    line.onclose = () => {
      if (socket !== line) return;
      socket = null;
      // The web server takes the WebSocket before it reaches the board; a
      // line closed before the board said anything never got through.
      if (heard) {
        Tell('The call has ended.', 'Call again');
      } else {
        Tell('The board cannot be reached just now.', 'Try again');
      }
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
