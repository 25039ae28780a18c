; PICTURE.COM, a game's stand-in for the checks of what DOSBox shows: in VGA
; mode 13h (320x200, 256 colours) it draws a checkerboard of single pixels,
; red (colour 1) and blue (colour 2), with a green square (colour 3) in its
; middle, 60x50 pixels: square on a 4:3 screen. Then, at every vertical
; retrace, it reads the mouse from INT 33h and, whenever that changes, writes
; one line to MOUSE.TXT in the current folder:
;   <x> <y> <buttons> <left presses so far> CR LF
; x is the driver's (0..639 in mode 13h), y 0..199. With "A" on its command
; line it also swaps the checkerboard's colours at every retrace, so that
; every line of the picture changes in every frame (what a busy game scene
; costs the emulator). Esc ends it. A .COM program is loaded at offset 100h
; of its segment, with DS = ES = CS; DOS loads it by its contents, also under
; the name of an .EXE.
        org  100h
        mov  byte [animate], 0
        mov  cl, [80h]          ; command tail: length, then the text
        xor  ch, ch
        mov  si, 81h
tail:   jcxz video
        lodsb
        and  al, 0DFh           ; upper case
        cmp  al, 'A'
        jne  next
        mov  byte [animate], 1
next:   dec  cx
        jmp  tail

video:  mov  ax, 0013h
        int  10h
        mov  dx, 3C8h           ; palette: 1 red, 2 blue, 3 green (6-bit DAC)
        mov  al, 1
        out  dx, al
        inc  dx
        mov  si, palette
        mov  cx, 9
pal:    lodsb
        out  dx, al
        loop pal
        xor  ax, ax             ; the mouse driver
        int  33h
        call draw

frame:  mov  dx, 3DAh           ; wait for the next vertical retrace
.out:   in   al, dx
        test al, 8
        jnz  .out
.in:    in   al, dx
        test al, 8
        jz   .in
        cmp  byte [animate], 0
        je   mouse
        xor  byte [phase], 1
        call draw
mouse:  mov  ax, 5              ; left presses since the last call
        xor  bx, bx
        int  33h
        add  [presses], bx
        mov  ax, 3              ; position and buttons
        int  33h
        cmp  cx, [last_x]
        jne  changed
        cmp  dx, [last_y]
        jne  changed
        cmp  bx, [last_b]
        jne  changed
        mov  ax, [presses]
        cmp  ax, [last_p]
        je   keys
changed:
        mov  [last_x], cx
        mov  [last_y], dx
        mov  [last_b], bx
        mov  ax, [presses]
        mov  [last_p], ax
        call report
keys:   mov  ah, 1              ; a key waiting?
        int  16h
        jz   frame
        xor  ah, ah
        int  16h
        cmp  al, 27
        jne  frame
        mov  ax, 0003h
        int  10h
        mov  ax, 4C00h
        int  21h

; draw: the checkerboard in the colours of phase, the square on top.
draw:   push es
        mov  ax, 0A000h
        mov  es, ax
        xor  di, di
        mov  ax, 0201h          ; bytes 1, 2
        cmp  byte [phase], 0
        je   .rows
        xchg al, ah
.rows:  mov  bx, 200
.row:   mov  cx, 160
        rep  stosw
        xchg al, ah             ; the next row starts with the other colour
        dec  bx
        jnz  .row
        mov  di, 75 * 320 + 130 ; the square: rows 75..124, columns 130..189
        mov  al, 3
        mov  bx, 50
.sq:    mov  cx, 60
        rep  stosb
        add  di, 320 - 60
        dec  bx
        jnz  .sq
        pop  es
        ret

; report: writes the line of last_x, last_y, last_b, last_p over MOUSE.TXT.
report: mov  di, line
        mov  ax, [last_x]
        call decimal
        mov  ax, [last_y]
        call decimal
        mov  ax, [last_b]
        call decimal
        mov  ax, [last_p]
        call decimal
        mov  byte [di - 1], 13  ; the last blank becomes CR LF
        mov  byte [di], 10
        inc  di
        mov  ah, 3Ch            ; create or empty the file
        xor  cx, cx
        mov  dx, name
        int  21h
        jc   .done
        mov  bx, ax
        mov  ah, 40h
        mov  cx, di
        sub  cx, line
        mov  dx, line
        int  21h
        mov  ah, 3Eh
        int  21h
.done:  ret

; decimal: AX as decimal digits at DI, then a blank; DI moves past them.
decimal:
        mov  bx, 10
        xor  cx, cx
.div:   xor  dx, dx
        div  bx
        push dx
        inc  cx
        test ax, ax
        jnz  .div
.put:   pop  ax
        add  al, '0'
        stosb
        loop .put
        mov  al, ' '
        stosb
        ret

palette: db  63, 0, 0,  0, 0, 63,  0, 63, 0
name:    db  "MOUSE.TXT", 0
last_x:  dw  0FFFFh
last_y:  dw  0FFFFh
last_b:  dw  0FFFFh
last_p:  dw  0FFFFh
presses: dw  0
phase:   db  0
animate: db  0
line:    times 32 db 0
