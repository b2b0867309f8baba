// Downloads the game. Its three files are kept gzipped in the folder (chalkstorm.js.gz, chalkstorm.wasm.gz,
// chalkstorm.data.gz) and unpacked here with the browser's DecompressionStream, so that a plain static
// host with no compression of its own still sends the small files. All three are asked for at once: the
// wasm is compiled while it arrives, the data is unpacked into memory, and the game's script runs when
// it and the data are both in (its data loader takes the package only at that moment), then picks up the
// compiled wasm.
'use strict';
(function () {
  const Module = (window.Module = window.Module || {});
  const status = document.getElementById('status');

  function fail(text) {
    status.style.display = '';
    status.textContent = text;
    console.error('chalkstorm: ' + text);
  }
  if (typeof DecompressionStream !== 'function') {
    fail('This browser is too old for Chalkstorm: it cannot unpack the game (DecompressionStream).');
    return;
  }

  // The download's progress under the loading picture, in the bytes that come over the network.
  const sizes = new Map();
  const received = new Map();
  function showProgress() {
    let total = 0;
    let done = 0;
    for (const [name, size] of sizes) {
      total += size;
      done += received.get(name) || 0;
    }
    // The sizes are known once all three answers have begun (a compressing server may not say them).
    if (sizes.size === 3) Module.setStatus('Downloading… ' + Math.floor((done * 100) / total) + ' %');
    else Module.setStatus('Downloading… ' + (done / 1e6).toFixed(1) + ' MB');
  }
  function counted(name, body) {
    return body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        received.set(name, (received.get(name) || 0) + chunk.byteLength);
        showProgress();
        controller.enqueue(chunk);
      },
    }));
  }

  // A file's unpacked contents as a stream. A host that labels .gz files as gzip-encoded has the browser
  // unpack them already; the gzip header tells the two apart.
  async function unpacked(name, body) {
    const reader = body.getReader();
    const head = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      head.push(value);
      length += value.byteLength;
      if (length >= 2) break;
    }
    const first = head.length ? head[0] : new Uint8Array(0);
    const second = first.byteLength >= 2 ? first[1] : head.length > 1 ? head[1][0] : undefined;
    const gzipped = first[0] === 0x1f && second === 0x8b;
    const stream = new ReadableStream({
      start(controller) {
        for (const chunk of head) controller.enqueue(chunk);
      },
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) controller.close();
        else controller.enqueue(value);
      },
      cancel(reason) { return reader.cancel(reason); },
    });
    if (!gzipped) console.log('chalkstorm: ' + name + ' came unpacked from the server');
    return gzipped ? stream.pipeThrough(new DecompressionStream('gzip')) : stream;
  }

  async function download(name) {
    const response = await fetch(name + '.gz');
    if (!response.ok || !response.body) throw new Error(name + '.gz: ' + response.status);
    const size = Number(response.headers.get('Content-Length'));
    if (size > 0) sizes.set(name, size);
    return unpacked(name, counted(name, response.body));
  }

  const compiled = download('chalkstorm.wasm').then((stream) => {
    const wasm = new Response(stream, { headers: { 'Content-Type': 'application/wasm' } });
    if (WebAssembly.compileStreaming) return WebAssembly.compileStreaming(wasm);
    return wasm.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  const data = download('chalkstorm.data').then((stream) => new Response(stream).arrayBuffer());
  const script = download('chalkstorm.js').then((stream) => new Response(stream).blob());

  let dataPackage = null;
  Object.assign(Module, {
    // The script comes from a blob: address, so its own files are found next to the page.
    locateFile: (path) => path,
    getPreloadedPackage: () => {
      const taken = dataPackage;
      dataPackage = null;  // the game keeps its own copy of the files; this one may go
      return taken;
    },
    instantiateWasm: (imports, receive) => {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => fail('The game could not start: ' + e));
      return {};
    },
  });

  Promise.all([script, data])
    .then(([code, bytes]) => {
      dataPackage = bytes;
      const element = document.createElement('script');
      element.src = URL.createObjectURL(code);
      element.onload = () => URL.revokeObjectURL(element.src);
      document.body.appendChild(element);
    })
    .catch((e) => fail('The game could not be downloaded: ' + e.message));
  compiled.catch(() => {});  // reported by instantiateWasm, or by the download above
})();
