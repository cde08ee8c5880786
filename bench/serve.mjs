// Starts `quillo serve` on a free port for the browser benchmarks: resolves
// with its address and a stop function.
import {spawn} from 'node:child_process';

export async function startServer(quillo, dataDir) {
  const child = spawn(quillo, ['serve', '--no-browser', '--port', '0'], {
    env: {...process.env, QUILLO_DATA_DIR: dataDir},
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((done, fail) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /Quillo is running at (\S+)/.exec(out);
      if (match) done(match[1]);
    });
    child.on('exit', (code) => fail(new Error(`quillo serve ended with ${code}`)));
  });
  const exited = new Promise((done) => child.on('exit', done));
  return {
    url,
    async stop() {
      child.kill('SIGTERM');
      await exited;
    },
  };
}
