#!/usr/bin/env python3
# Draws the station's toolbar strip (bitmap 130: ten 42x35 images) and the status bar's
# indicator cells (bitmap 132: three 28x13 cells) into the folder given.
import struct, sys
def bmp(path, w, h, px):
    row = (w*3+3)//4*4
    data = bytearray()
    for y in range(h-1, -1, -1):
        r = bytearray()
        for x in range(w):
            c = px[y][x]; r += bytes((c[2], c[1], c[0]))
        r += b'\0'*(row-w*3); data += r
    hdr = struct.pack('<2sIHHI', b'BM', 54+len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(hdr+info+data)
G=(192,192,192); K=(0,0,0); W=(255,255,255); B=(0,64,160); R=(200,0,0); Y=(240,200,0); Gn=(0,128,0); D=(96,96,96)
def canvas(w,h,c=G): return [[c]*w for _ in range(h)]
def rect(p,x0,y0,x1,y1,c,fill=True):
    for y in range(y0,y1+1):
        for x in range(x0,x1+1):
            if fill or x in (x0,x1) or y in (y0,y1): p[y][x]=c
def line(p,x0,y0,x1,y1,c):
    n=max(abs(x1-x0),abs(y1-y0),1)
    for i in range(n+1):
        p[round(y0+(y1-y0)*i/n)][round(x0+(x1-x0)*i/n)]=c
TW,TH=42,35
icons=[]
def card(p,ox,col):
    rect(p,ox+4,7,ox+37,28,col); rect(p,ox+4,7,ox+37,28,K,False); rect(p,ox+5,11,ox+36,14,K); rect(p,ox+8,20,ox+13,24,Y)
def credit(p,ox): card(p,ox,B)
def debit(p,ox):
    card(p,ox,Gn)
    for i in range(3):
        for j in range(2): rect(p,ox+22+i*5,18+j*5,ox+24+i*5,20+j*5,W)
def check(p,ox):
    rect(p,ox+3,9,ox+38,27,W); rect(p,ox+3,9,ox+38,27,K,False)
    line(p,ox+7,22,ox+28,22,K); line(p,ox+7,14,ox+20,14,D); line(p,ox+29,14,ox+35,14,D); line(p,ox+26,25,ox+35,20,B)
def review(p,ox):
    for k in range(3):
        rect(p,ox+6+k*4,4+k*4,ox+26+k*4,28+k*2,W); rect(p,ox+6+k*4,4+k*4,ox+26+k*4,28+k*2,K,False)
    for y in (18,22,26): line(p,ox+17,y,ox+31,y,D)
def ship(p,ox):
    rect(p,ox+7,12,ox+34,30,(170,120,60)); rect(p,ox+7,12,ox+34,30,K,False); line(p,ox+7,12,ox+14,5,K); line(p,ox+34,12,ox+27,5,K); line(p,ox+14,5,ox+27,5,K); rect(p,ox+18,12,ox+23,30,Y)
def offline(p,ox):
    rect(p,ox+8,14,ox+20,22,D); rect(p,ox+20,16,ox+26,17,K); rect(p,ox+20,19,ox+26,20,K); line(p,ox+2,18,ox+8,18,K)
    for d in range(3): line(p,ox+10+d,6,ox+32+d,30,R); line(p,ox+32+d,6,ox+10+d,30,R)
def installments(p,ox):
    rect(p,ox+6,6,ox+35,30,W); rect(p,ox+6,6,ox+35,30,K,False); rect(p,ox+6,6,ox+35,11,R)
    for i in range(1,4): line(p,ox+6+i*7,11,ox+6+i*7,30,D)
    for j in range(1,3): line(p,ox+6,11+j*6,ox+35,11+j*6,D)
def importing(p,ox):
    rect(p,ox+6,22,ox+35,30,D); rect(p,ox+9,22,ox+32,25,W)
    rect(p,ox+18,4,ox+23,16,B)
    for k in range(7): line(p,ox+14+k,16+k//2,ox+27-k,16+k//2,B)
    line(p,ox+14,16,ox+20,22,B); line(p,ox+27,16,ox+21,22,B)
def receipt(p,ox):
    rect(p,ox+11,3,ox+30,31,W); rect(p,ox+11,3,ox+30,31,K,False)
    for y in (8,12,16,20): line(p,ox+14,y,ox+27,y,D)
    line(p,ox+20,25,ox+27,25,K)
    for x in range(ox+11,ox+31,4): line(p,x,31,x+2,29,G)
def helpq(p,ox):
    rect(p,ox+14,6,ox+27,9,B); rect(p,ox+24,6,ox+27,17,B); rect(p,ox+18,15,ox+27,18,B); rect(p,ox+18,15,ox+21,22,B); rect(p,ox+18,26,ox+21,29,B)
draw=[credit,debit,check,review,ship,offline,installments,importing,receipt,helpq]
p=canvas(TW*len(draw),TH)
for i,f in enumerate(draw): f(p,i*TW)
bmp(sys.argv[1]+'/toolbar-130.bmp',TW*len(draw),TH,p)
# indicator cells 28x13: 0 off (grey), 1 on (red), 2 done (green)
q=canvas(84,13)
for n,c in enumerate([(128,128,128),R,Gn]):
    rect(q,n*28+2,2,n*28+25,10,c); rect(q,n*28+2,2,n*28+25,10,K,False)
bmp(sys.argv[1]+'/indicator-132.bmp',84,13,q)
