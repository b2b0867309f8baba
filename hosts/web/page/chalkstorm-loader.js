// Downloads the game. Its three files are kept gzipped in the folder (chalkstorm.js.gz, chalkstorm.wasm.gz,
// chalkstorm.data.gz) and unpacked here with the browser's DecompressionStream, so that a plain static
// host with no compression of its own still sends the small files. All three are asked for at once: the
// wasm is compiled while it arrives, the data is unpacked into memory, and the game's script runs as soon
// as it is in. The offline copy (sw.js) keeps them unpacked.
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

  // Whether a file came gzipped. A host that labels .gz files as gzip-encoded has the browser unpack them
  // already, and the offline copy keeps them unpacked; the gzip header tells.
  async function isGzipped(response) {
    const reader = response.clone().body.getReader();
    const head = new Uint8Array(2);
    let length = 0;
    while (length < 2) {
      const { done, value } = await reader.read();
      if (done) break;
      const part = value.subarray(0, 2 - length);
      head.set(part, length);
      length += part.byteLength;
    }
    reader.cancel();
    return length === 2 && head[0] === 0x1f && head[1] === 0x8b;
  }

  // A file of the game, unpacked: a response with its contents.
  async function download(name, type) {
    const response = await fetch(name + '.gz');
    if (!response.ok || !response.body) throw new Error(name + '.gz: ' + response.status);
    if (!(await isGzipped(response))) {
      // From the offline copy (or unpacked by the browser): as it is, where its type is right.
      if (response.headers.get('Content-Type') === type) return response;
      return new Response(response.body, { headers: { 'Content-Type': type } });
    }
    const size = Number(response.headers.get('Content-Length'));
    if (size > 0) sizes.set(name, size);
    const unpacked = counted(name, response.body).pipeThrough(new DecompressionStream('gzip'));
    return new Response(unpacked, { headers: { 'Content-Type': type } });
  }

  const compiled = download('chalkstorm.wasm', 'application/wasm').then((wasm) => {
    if (WebAssembly.compileStreaming) return WebAssembly.compileStreaming(wasm);
    return wasm.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  const data = download('chalkstorm.data', 'application/octet-stream').then((file) => file.arrayBuffer());
  const script = download('chalkstorm.js', 'text/javascript').then((file) => file.blob());

  // The game's data loader asks for its package as soon as the script runs, and unpacks it into the file
  // system only once the wasm is in. So it is given an empty buffer of the package's size at once, and
  // the wasm is handed over only after the data has been copied into that buffer: the script runs while
  // the data still arrives.
  let dataPackage = null;
  Object.assign(Module, {
    // The script comes from a blob: address, so its own files are found next to the page.
    locateFile: (path) => path,
    getPreloadedPackage: (name, size) => (dataPackage = new ArrayBuffer(size)),
    instantiateWasm: (imports, receive) => {
      Promise.all([compiled, data])
        .then(([module, bytes]) => {
          if (!dataPackage || bytes.byteLength !== dataPackage.byteLength)
            throw new Error('chalkstorm.data has ' + bytes.byteLength + ' bytes, not the package\'s');
          new Uint8Array(dataPackage).set(new Uint8Array(bytes));
          dataPackage = null;  // the game's file system holds the files now
          return WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
        })
        .catch((e) => fail('The game could not start: ' + e.message));
      return {};
    },
  });

  script
    .then((code) => {
      const element = document.createElement('script');
      element.src = URL.createObjectURL(code);
      element.onload = () => URL.revokeObjectURL(element.src);
      document.body.appendChild(element);
    })
    .catch((e) => fail('The game could not be downloaded: ' + e.message));
  // Reported when the game asks for them (instantiateWasm).
  compiled.catch(() => {});
  data.catch(() => {});
})();
