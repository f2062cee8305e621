#!/bin/sh
# Makes a throw-away certificate authority and a server certificate for 127.0.0.1 signed by it, in OUT_DIR:
# ca.pem (the authority the client trusts), server.pem and server.key (for the loopback https server).
set -eu
out=$1
mkdir -p "$out"
cd "$out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 3 \
  -subj "/CN=Quenlar test authority" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr \
  -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3 \
  -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl
