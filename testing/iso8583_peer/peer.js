#!/usr/bin/env node
// A second, independent ISO 8583 packer for the tests: with the package's default field formats
// it packs a message given as JSON and unpacks one given as hexadecimal.
//   peer.js pack '{"0":"0200","2":"..."}'  -> the packed bytes in hexadecimal, without the
//                                            package's 2-byte length header
//   peer.js unpack <hex>                   -> the fields as JSON
'use strict';
const Iso = require('iso_8583');
const Main = Iso.default || Iso;

function fail(text) {
  process.stderr.write(text + '\n');
  process.exit(1);
}

const [command, argument] = process.argv.slice(2);
if (command === 'pack') {
  const packed = new Main(JSON.parse(argument)).getBufferMessage();
  if (!Buffer.isBuffer(packed)) fail(JSON.stringify(packed));
  process.stdout.write(packed.subarray(2).toString('hex').toUpperCase() + '\n');
} else if (command === 'unpack') {
  const fields = new Main().getIsoJSON(Buffer.from(argument, 'hex'), { lenHeader: false });
  if (fields.error) fail(JSON.stringify(fields));
  process.stdout.write(JSON.stringify(fields) + '\n');
} else {
  fail('usage: peer.js pack <json> | unpack <hex>');
}
