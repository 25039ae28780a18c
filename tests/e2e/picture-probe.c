/* What a screen shows of PICTURE.COM's picture, and whether the pointer is
 * free, for the checks of DOSBox's window (picture.sh):
 *
 *   picture-probe picture <screenshot.ppm>
 *     prints "left top width height" of the picture (the box around the rows
 *     and columns that hold many red pixels: every row and column of the
 *     checkerboard does, no window frame does), then on a line of its own "columns <shortest>
 *     <longest> rows <shortest> <longest>": how many screen pixels wide
 *     (across a band of rows above the green square) and how many high (down
 *     a band of columns left of it) one picture pixel is, every run but the
 *     two cut by the picture's edges. Exits 1 when the screen shows no
 *     picture.
 *   picture-probe grab
 *     tries to take the pointer (XGrabPointer on the root window) and prints
 *     "free" when it could, "grabbed" when another client holds it
 *     (AlreadyGrabbed), otherwise the status; it lets go at once.
 *
 * A screenshot is a binary PPM (P6, maxval 255), as ImageMagick's convert
 * writes it. Colours count loosely, to allow for a scaler that blends. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum colour { OTHER, RED, BLUE, GREEN };

static int width, height;
static unsigned char* pixels;

static enum colour at(int x, int y) {
    const unsigned char* p = pixels + 3 * ((size_t)y * width + x);
    if (p[0] > 160 && p[1] < 96 && p[2] < 96)
        return RED;
    if (p[2] > 160 && p[0] < 96 && p[1] < 96)
        return BLUE;
    if (p[1] > 160 && p[0] < 96 && p[2] < 96)
        return GREEN;
    return OTHER;
}

static int checker(enum colour c) { return c == RED || c == BLUE; }

static int readPpm(const char* path) {
    FILE* f = fopen(path, "rb");
    int maxval = 0;
    if (!f || fscanf(f, "P6 %d %d %d", &width, &height, &maxval) != 3 || maxval != 255 ||
        fgetc(f) == EOF || width <= 0 || height <= 0) {
        fprintf(stderr, "%s: not a binary PPM of maxval 255\n", path);
        return 0;
    }
    pixels = malloc((size_t)width * height * 3);
    if (!pixels || fread(pixels, 3, (size_t)width * height, f) != (size_t)width * height) {
        fprintf(stderr, "%s: cut short\n", path);
        return 0;
    }
    fclose(f);
    return 1;
}

struct runs {
    int shortest, longest;
};

/* Runs of one colour along a line from (x, y) in steps (dx, dy) while the
 * checkerboard lasts; the first and last are left out (the edges). */
static void measure(int x, int y, int dx, int dy, struct runs* r) {
    while (x >= 0 && y >= 0 && x < width && y < height && !checker(at(x, y)))
        x += dx, y += dy;
    int run = 0, first = 1;
    enum colour last = OTHER;
    for (; x >= 0 && y >= 0 && x < width && y < height && checker(at(x, y)); x += dx, y += dy) {
        if (at(x, y) == last) {
            ++run;
            continue;
        }
        if (last != OTHER && !first) {
            if (run < r->shortest)
                r->shortest = run;
            if (run > r->longest)
                r->longest = run;
        }
        if (last != OTHER)
            first = 0;
        last = at(x, y);
        run = 1;
    }
}

static int picture(const char* path) {
    if (!readPpm(path))
        return 2;
    /* The rows and columns that hold red pixels as the checkerboard does, a
     * good part of them and at least as many as a picture of 320 pixels
     * across: a red spot of a window's frame (an icon) is none. */
    int* inRow = calloc((size_t)height, sizeof(int));
    int* inColumn = calloc((size_t)width, sizeof(int));
    int most = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            inRow[y] += at(x, y) == RED;
        if (inRow[y] > most)
            most = inRow[y];
    }
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        if (inRow[y] >= most / 4 && inRow[y] >= 150) {
            if (y < top)
                top = y;
            bottom = y;
            for (int x = 0; x < width; ++x)
                inColumn[x] += at(x, y) == RED;
        }
    int mostInColumn = 0;
    for (int x = 0; x < width; ++x)
        if (inColumn[x] > mostInColumn)
            mostInColumn = inColumn[x];
    for (int x = 0; x < width; ++x)
        if (inColumn[x] >= mostInColumn / 4 && inColumn[x] >= 90) {
            if (x < left)
                left = x;
            right = x;
        }
    free(inRow);
    free(inColumn);
    if (right < 0) {
        printf("no picture\n");
        return 1;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    printf("%d %d %d %d\n", left, top, w, h);
    struct runs across = {width, 0}, down = {height, 0};
    /* Rows above the square (its top is at 75/200 of the picture), columns
     * left of it (its left at 130/320): a band of lines, to catch every
     * phase of the scaling. */
    for (int i = 0; i < 24; ++i) {
        measure(left, top + h * (10 + i * 2) / 200, 1, 0, &across);
        measure(left + w * (10 + i * 4) / 320, top, 0, 1, &down);
    }
    printf("columns %d %d rows %d %d\n", across.shortest, across.longest, down.shortest,
           down.longest);
    return 0;
}

static int grab(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const int status = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (status == GrabSuccess)
        printf("free\n");
    else if (status == AlreadyGrabbed)
        printf("grabbed\n");
    else
        printf("status %d\n", status);
    XUngrabPointer(d, CurrentTime);
    XCloseDisplay(d);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "picture") == 0)
        return picture(argv[2]);
    if (argc == 2 && strcmp(argv[1], "grab") == 0)
        return grab();
    fprintf(stderr, "usage: picture-probe picture <file.ppm> | picture-probe grab\n");
    return 2;
}
